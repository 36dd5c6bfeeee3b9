/*
 * Paints the tree's icons in code, each on a transparent pixmap of 16 by 16 pixels. `desenhar`
 * picks the drawing by number and hands its painter to small shape functions, often telling
 * related pictures apart by colour alone. Pen and brush stay as the last shape left them, so each
 * shape sets its own. An icon's position in the list is its image number, so the order must hold.
 * Pixmaps need the GUI application object to exist first.
 */
#include "catalogue/Imagens.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

void tabela(QPainter& p, const QColor& cabecalho) {
    p.setPen(QColor(60, 60, 60));
    p.setBrush(Qt::white);
    p.drawRect(1, 2, 13, 11);
    // Painted after the white body, which would cover it. It fills pixel rows 3 to 5, and the
    // column lines start at 6, just below.
    p.fillRect(2, 3, 12, 3, cabecalho);
    p.setPen(QColor(150, 150, 150));
    p.drawLine(2, 9, 13, 9);
    p.drawLine(6, 6, 6, 12);
    p.drawLine(10, 6, 10, 12);
}

// The outline is derived from the fill, so one colour is enough for the picture: `darker(160)`
// divides the brightness by 1.6, taking 250 to about 156.
void raio(QPainter& p, const QColor& cor) {
    QPolygon r;
    r << QPoint(9, 1) << QPoint(3, 9) << QPoint(7, 9) << QPoint(5, 15) << QPoint(13, 6)
      << QPoint(9, 6) << QPoint(11, 1);
    p.setPen(cor.darker(160));
    p.setBrush(cor);
    p.drawPolygon(r);
}

void listaIndice(QPainter& p, const QColor& cor) {
    p.setPen(QPen(cor.darker(150), 2));
    for (int y : {3, 7, 11}) p.drawLine(1, y, 8, y);
    p.setPen(cor.darker(180));
    p.setBrush(cor);
    QPolygon seta;
    // The base is at y 4 and the tip at y 1, so the arrow points up, with its shaft below. The
    // bars end at x 8 to leave it room.
    seta << QPoint(10, 4) << QPoint(15, 4) << QPoint(12, 1);
    p.drawPolygon(seta);
    p.drawRect(11, 5, 2, 8);
}

// Drawn from its own origin, about 14 by 6.5 units, then moved and scaled. At (6, 10) with scale
// 0.6 it ends near x 14.4 and y 13.9, still inside the pixmap. Saving and restoring keeps the move
// and scale from reaching later shapes.
void chave(QPainter& p, const QColor& cor, int x, int y, qreal escala) {
    p.save();
    p.translate(x, y);
    p.scale(escala, escala);
    p.setPen(QPen(cor.darker(170), 1.2));
    p.setBrush(cor);
    p.drawEllipse(QRectF(0, 0, 6, 6));
    p.drawRect(QRectF(5.5, 2, 8, 2));
    p.drawRect(QRectF(10, 4, 1.5, 2.5));
    p.drawRect(QRectF(12.5, 4, 1.5, 2.5));
    p.restore();
}

void letras(QPainter& p, const QString& texto, const QColor& fundo, const QColor& tinta,
            int tamanho = 7) {
    p.setPen(fundo.darker(150));
    p.setBrush(fundo);
    // Half coordinates centre the one-pixel outline on whole pixels, which keeps it sharp under
    // antialiasing.
    p.drawRoundedRect(QRectF(0.5, 2.5, 15, 11), 2, 2);
    QFont f(QStringLiteral("Sans"));
    // Pixels rather than points, so that the text's size does not depend on the screen's
    // resolution.
    f.setPixelSize(tamanho);
    f.setBold(true);
    p.setFont(f);
    p.setPen(tinta);
    p.drawText(QRect(0, 2, 16, 12), Qt::AlignCenter, texto);
}

void calendario(QPainter& p) {
    p.setPen(QColor(70, 70, 70));
    p.setBrush(Qt::white);
    p.drawRect(1, 2, 13, 12);
    p.fillRect(2, 3, 12, 3, QColor(200, 40, 40));
    p.setPen(QColor(90, 90, 90));
    for (int x : {4, 7, 10})
        for (int y : {8, 11}) p.drawPoint(x, y);
}

void relogio(QPainter& p, QRectF r) {
    p.setPen(QColor(40, 60, 120));
    p.setBrush(QColor(230, 240, 255));
    p.drawEllipse(r);
    const QPointF c = r.center();
    // The hands reach to 2 pixels from the edge: 4.5 long in a clock 13 wide, 2.25 in one of 8.5.
    // A rectangle of 4 or less would leave them no length.
    p.drawLine(c, c + QPointF(0, -r.height() / 2 + 2));
    p.drawLine(c, c + QPointF(r.width() / 2 - 2, 0));
}

void pessoa(QPainter& p) {
    p.setPen(QColor(40, 70, 120));
    p.setBrush(QColor(120, 160, 220));
    p.drawEllipse(QRectF(5, 1, 6, 6));
    QPainterPath corpo;
    corpo.moveTo(2, 15);
    // The curve does not reach its control points: its top is at 0.25 × 15 + 0.75 × 8 = 9.75, just
    // below the head, which ends at 7.
    corpo.cubicTo(2, 8, 14, 8, 14, 15);
    corpo.closeSubpath();
    p.drawPath(corpo);
}

// Both arrows point right; the box decides the meaning. For `entrada` it stands at x 7 to 15 and
// the tip, at 10, lies inside it; otherwise it stands at 1 to 9 and the tip, at 15, lies outside.
void seta(QPainter& p, bool entrada) {
    p.setPen(QColor(80, 80, 80));
    p.setBrush(QColor(245, 245, 220));
    p.drawRect(entrada ? 7 : 1, 3, 8, 10);
    const QColor cor = entrada ? QColor(30, 150, 60) : QColor(30, 90, 200);
    p.setPen(QPen(cor, 2));
    const int x0 = entrada ? 1 : 6, x1 = entrada ? 10 : 15;
    // Stops 2 pixels short of the tip, so that the thick line does not blunt the point.
    p.drawLine(x0, 8, x1 - 2, 8);
    p.setBrush(cor);
    p.setPen(cor);
    QPolygon ponta;
    ponta << QPoint(x1, 8) << QPoint(x1 - 4, 4) << QPoint(x1 - 4, 12);
    p.drawPolygon(ponta);
}

void quadro(QPainter& p, const QColor& cor) {
    p.setPen(cor.darker(150));
    p.setBrush(cor);
    p.drawRect(3, 3, 9, 9);
}

QIcon desenhar(int numero) {
    QPixmap px(16, 16);
    px.fill(Qt::transparent);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    // Field pictures come in pairs: the odd one marks a primary-key field.
    const int campo = numero >= 18 ? numero - (numero % 2) : numero;
    // From 18 on, both numbers of a pair share a case: 25 becomes 24 and draws the same letters. A
    // number without a case stays transparent.
    switch (campo) {
        case 0:  // user table
            tabela(p, QColor(60, 110, 200));
            break;
        case 1: {  // view: a table seen through a lens
            tabela(p, QColor(60, 160, 90));
            p.setPen(QPen(QColor(40, 40, 40), 1.5));
            // Partly transparent, so that the table still shows through the lens.
            p.setBrush(QColor(255, 255, 255, 160));
            p.drawEllipse(QRectF(7, 7, 7, 7));
            break;
        }
        case 2:  // procedure
            letras(p, QStringLiteral("{ }"), QColor(150, 90, 200), Qt::white);
            break;
        case 3: {  // generator: a counter
            letras(p, QStringLiteral("123"), QColor(40, 160, 150), Qt::white, 6);
            break;
        }
        case 4:  // index
            listaIndice(p, QColor(230, 180, 30));
            break;
        case 5:  // a group of fields, a field of a type without a picture
            letras(p, QStringLiteral("?"), QColor(200, 200, 200), QColor(60, 60, 60), 9);
            break;
        case 6:  // index of a key
            chave(p, QColor(235, 190, 40), 1, 5, 1.0);
            break;
        case 7:  // active trigger
            raio(p, QColor(250, 200, 20));
            break;
        case 8:
            pessoa(p);
            break;
        case 9:  // system table
            tabela(p, QColor(150, 60, 60));
            break;
        case 10:  // system index
            listaIndice(p, QColor(150, 150, 150));
            break;
        case 11:  // inactive trigger
            raio(p, QColor(170, 170, 170));
            break;
        case 12:
            seta(p, true);
            break;
        case 13:
            seta(p, false);
            break;
        case 14:
            quadro(p, QColor(230, 120, 120));
            break;
        case 15:
            quadro(p, QColor(120, 200, 120));
            break;
        case 16:
            quadro(p, QColor(120, 140, 230));
            break;
        case 17:
            quadro(p, QColor(220, 200, 120));
            break;
        case 18:  // DATE
            calendario(p);
            break;
        case 20:  // INTEGER
            letras(p, QStringLiteral("12"), QColor(60, 120, 200), Qt::white, 8);
            break;
        case 22:  // TIME
            relogio(p, QRectF(1.5, 1.5, 13, 13));
            break;
        case 24:  // VARCHAR
            letras(p, QStringLiteral("abc"), QColor(250, 250, 235), QColor(40, 40, 40), 7);
            break;
        case 26:  // CHAR
            letras(p, QStringLiteral("A"), QColor(250, 250, 235), QColor(40, 40, 40), 9);
            break;
        case 28:  // TIMESTAMP
            calendario(p);
            // Goes after the calendar, to cover its lower right corner.
            relogio(p, QRectF(7, 7, 8.5, 8.5));
            break;
        case 30:  // REAL
            letras(p, QStringLiteral("1.5"), QColor(240, 140, 40), Qt::white, 7);
            break;
        case 32:  // NUMERIC
            letras(p, QStringLiteral("0,0"), QColor(40, 150, 70), Qt::white, 7);
            break;
        case 34: {  // BLOB
            p.setPen(QColor(90, 60, 30));
            p.setBrush(QColor(170, 120, 70));
            QPainterPath gota;
            gota.addEllipse(QRectF(2, 4, 8, 8));
            gota.addEllipse(QRectF(6, 2, 8, 9));
            gota.addEllipse(QRectF(4, 7, 9, 7));
            // Merges the three ellipses into one outline; drawn as they are, their inner edges
            // would show and the overlaps would be left unfilled in places.
            p.drawPath(gota.simplified());
            break;
        }
        default:
            break;
    }
    // Drawn last, to lie over the field's picture: 19 gets the calendar with a key. The lower
    // bound keeps odd numbers such as 7 or 17 free of it.
    if (numero >= 18 && numero % 2 == 1) chave(p, QColor(235, 190, 40), 6, 10, 0.6);
    // The painter has to let go of the pixmap before the icon takes it.
    p.end();
    return QIcon(px);
}

}  // namespace

QList<QIcon> ImagensDaArvore() {
    QList<QIcon> imagens;
    // Numbers 0 to 17 are single pictures and 18 to 35 are nine pairs, 36 in all; another field
    // type adds two.
    for (int i = 0; i < 36; ++i) imagens << desenhar(i);
    return imagens;
}

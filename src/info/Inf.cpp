/*
 * Builds the fixed-size version window and paints its picture in code. The constructor spreads the
 * picture over the whole window and sets three rows of captions and values on top, with the maker
 * and the mail address taken from the settings. A click on the address travels through the label's
 * signal to a mailto request, and OK accepts the dialog.
 */
#include "info/Inf.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>

#include "platform/Shell.h"
#include "workspace/Configuracoes.h"

// Qt sends the release to the label that got the press even when the pointer has left it, so the
// position test lets the user cancel by dragging away.
void RotuloClicavel::mouseReleaseEvent(QMouseEvent* evento) {
    QLabel::mouseReleaseEvent(evento);
    if (evento->button() == Qt::LeftButton && rect().contains(evento->position().toPoint()))
        emit clicado();
}

QPixmap TFInf::Logotipo(const QSize& tamanho) {
    // Drawn at a fixed size and scaled as a whole, so it keeps its proportions.
    const QSize base(323, 228);
    QPixmap imagem(base);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    // A new QPixmap has undefined content, so the white fill has to cover it first.
    p.fillRect(imagem.rect(), Qt::white);
    QLinearGradient faixa(0, 0, 0, 100);
    faixa.setColorAt(0, QColor(18, 42, 84));
    faixa.setColorAt(1, QColor(6, 16, 36));
    p.fillRect(QRect(0, 0, base.width(), 100), faixa);
    p.setPen(QPen(QColor(240, 180, 60), 2));
    p.setBrush(QColor(255, 255, 255, 28));
    // The tops are 18, 38 and 58 and each ellipse is 20 high, so they touch and end at 78, inside
    // the band of 100.
    for (int i = 0; i < 3; ++i) p.drawEllipse(QRectF(18, 18 + i * 20, 60, 20));
    QFont titulo(QStringLiteral("Liberation Sans"));
    titulo.setPixelSize(40);
    titulo.setBold(true);
    p.setFont(titulo);
    p.setPen(Qt::white);
    p.drawText(QRect(96, 12, 220, 52), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Vandrel"));
    QFont sub(QStringLiteral("Liberation Sans"));
    sub.setPixelSize(12);
    p.setFont(sub);
    p.setPen(QColor(200, 215, 235));
    p.drawText(QRect(98, 62, 220, 30), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("Bancada de trabalho para InterBase e Firebird"));
    // The painter must let go of the pixmap before it is scaled.
    p.end();
    // The result covers the requested size and may exceed it one way: 646x228 doubles the base and
    // gives 646x456.
    return imagem.scaled(tamanho, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
}

TFInf::TFInf(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("FInf"));
    setWindowTitle(QStringLiteral("Informações"));
    // Set before the picture is made, because rect() and size() below read it.
    setFixedSize(323, 228);
    const ConfiguracoesVersao conf = LerConfiguracoesVersao();

    // Created first, so that the labels and the button made later stack above it.
    Image1 = new QLabel(this);
    Image1->setGeometry(rect());
    Image1->setPixmap(Logotipo(size()));

    QFont fonte(QStringLiteral("Courier New"));
    fonte.setPixelSize(13);
    fonte.setBold(true);
    QPalette branco = palette();
    branco.setColor(QPalette::Window, Qt::white);
    branco.setColor(QPalette::WindowText, Qt::black);
    QPalette marinho = branco;
    marinho.setColor(QPalette::WindowText, QColor(0, 0, 128));
    const auto rotulo = [&](QLabel* l, const QString& texto, const QPalette& cores, int x, int y) {
        l->setText(texto);
        l->setFont(fonte);
        l->setAutoFillBackground(true);
        l->setPalette(cores);
        // Needs the text and the font already set; the resulting width places the value that
        // follows the caption.
        l->adjustSize();
        l->move(x, y);
        return l;
    };
    // The captions end in two blanks: the values follow right after them.
    const auto depois = [](const QLabel* l) { return l->x() + l->width(); };
    LabelDesenvolvido =
        rotulo(new QLabel(this), QStringLiteral("Desenvolvido por  "), branco, 12, 112);
    LabelFabricante =
        rotulo(new QLabel(this), conf.fabricante, marinho, depois(LabelDesenvolvido), 112);
    LabelEmail = rotulo(new QLabel(this), QStringLiteral("Email  "), branco, 12, 136);
    DRLabel5 = new RotuloClicavel(this);
    DRLabel5->setObjectName(QStringLiteral("DRLabel5"));
    rotulo(DRLabel5, conf.email, marinho, depois(LabelEmail), 136);
    DRLabel5->setCursor(Qt::PointingHandCursor);
    connect(DRLabel5, &RotuloClicavel::clicado, this, &TFInf::DRLabel5Click);
    LabelVersao = rotulo(new QLabel(this), QStringLiteral("Versão  "), branco, 12, 160);
    LabelNumeroVersao =
        rotulo(new QLabel(this), QString::fromUtf16(kVersao), marinho, depois(LabelVersao), 160);

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton),
                              QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(236, 190, 75, 26);
    // Enter presses this button.
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &TFInf::BitBtn1Click);
}

void TFInf::BitBtn1Click() {
    accept();
}

void TFInf::DRLabel5Click() {
    platform::abrirEndereco(QStringLiteral("mailto:") + DRLabel5->text());
}

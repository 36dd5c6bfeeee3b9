/*
 * Draws a fixed-size picture entirely in code and closes it by a one-shot timer. The constructor
 * sets up the timer and the position, showing the dialog starts the countdown, and the timeout
 * accepts the dialog.
 */
#include "workspace/splash.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

// Returned by reference to one shared value, so a caller can assign to it and change the time for
// later splashes.
int& TFsplash::duracaoMs() {
    static int ms = 3000;
    return ms;
}

TFsplash::TFsplash(QWidget* parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Fsplash"));
    setFixedSize(648, 460);
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &QDialog::accept);
    // The size is fixed before this, so rect() already gives the final centre. With no screen the
    // position is left alone.
    if (QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

void TFsplash::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The duration is read at each show, not at construction; with 0 the dialog closes as soon as
    // the event loop runs.
    Timer1->start(duracaoMs());
}

void TFsplash::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fundo(0, 0, 0, height());
    fundo.setColorAt(0, QColor(18, 42, 84));
    fundo.setColorAt(1, QColor(6, 16, 36));
    p.fillRect(rect(), fundo);
    // A stack of database discs.
    p.setPen(QPen(QColor(240, 180, 60), 3));
    p.setBrush(QColor(255, 255, 255, 28));
    for (int i = 0; i < 3; ++i) {
        // The discs step down by their own height of 44. For i = 0 the ellipse spans y 118 to 148
        // and the sides run from 133 to 155; i = 1 starts at 162.
        const QRectF disco(64, 118 + i * 44, 150, 44);
        p.drawEllipse(disco.adjusted(0, 0, 0, -14));
        p.drawLine(disco.topLeft() + QPointF(0, 15), disco.bottomLeft() + QPointF(0, -7));
        p.drawLine(disco.topRight() + QPointF(0, 15), disco.bottomRight() + QPointF(0, -7));
    }
    // Closes the stack where a fourth disc would begin: 118 + 3 * 44 = 250.
    p.drawEllipse(QRectF(64, 250, 150, 30));
    QFont titulo(QStringLiteral("Liberation Sans"));
    titulo.setPixelSize(78);
    titulo.setBold(true);
    p.setFont(titulo);
    p.setPen(Qt::white);
    p.drawText(QRect(240, 120, 400, 100), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Vandrel"));
    QFont sub(QStringLiteral("Liberation Sans"));
    sub.setPixelSize(20);
    p.setFont(sub);
    p.setPen(QColor(200, 215, 235));
    p.drawText(QRect(244, 215, 400, 60), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("Bancada de trabalho para InterBase e Firebird"));
    p.fillRect(QRect(0, height() - 70, width(), 70), QColor(232, 236, 242));
    // The version line is drawn twice, two pixels apart.
    QFont versao(QStringLiteral("MS Sans Serif"));
    versao.setPixelSize(16);
    versao.setBold(true);
    p.setFont(versao);
    p.setPen(QColor(0, 0, 128));
    const QString texto = QStringLiteral("Versão : 3.0.0.1");
    p.drawText(QRect(24, height() - 50, 400, 30), Qt::AlignLeft | Qt::AlignVCenter, texto);
    p.drawText(QRect(26, height() - 48, 400, 30), Qt::AlignLeft | Qt::AlignVCenter, texto);
}

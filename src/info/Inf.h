#pragma once
#include <QDialog>
#include <QLabel>

class QPushButton;

// A label that reports a click, for the mail link.
class RotuloClicavel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicado();

protected:
    void mouseReleaseEvent(QMouseEvent* evento) override;
};

// The version window: made once at start-up, hidden, shown modally on each use.
class TFInf : public QDialog {
    Q_OBJECT
public:
    explicit TFInf(QWidget* parent = nullptr);

    QLabel* Image1;
    QLabel* LabelDesenvolvido;
    QLabel* LabelFabricante;
    QLabel* LabelEmail;
    RotuloClicavel* DRLabel5;
    QLabel* LabelVersao;
    QLabel* LabelNumeroVersao;
    QPushButton* BitBtn1;

    static constexpr char16_t kVersao[] = u"3.0.0.1";

    void BitBtn1Click();
    void DRLabel5Click();

    // The product's picture at a given size.
    static QPixmap Logotipo(const QSize& tamanho);
};

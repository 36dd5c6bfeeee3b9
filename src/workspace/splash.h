#pragma once
#include <QDialog>

class QTimer;

// The start-up picture: borderless, on top, closes itself after three seconds.
class TFsplash : public QDialog {
    Q_OBJECT
public:
    explicit TFsplash(QWidget* parent = nullptr);
    QTimer* Timer1;
    // How long the splash stays; tests shorten it.
    static int& duracaoMs();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

#pragma once
// The output window of a console run: the service's lines as they come.
#include <QWidget>

class QLabel;
class QStatusBar;
class QTextEdit;

class TfrmVerbose : public QWidget {
    Q_OBJECT
public:
    explicit TfrmVerbose(QWidget* owner);

    QTextEdit* edOutput;
    QStatusBar* StatusBar1;
    QLabel* Paineis[3];

    void adicionar(const QString& linha);
    QStringList linhas() const;
    int quantas() const { return quantas_; }

private:
    int quantas_ = 0;
};

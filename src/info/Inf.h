#pragma once
#include <QDialog>

// The version window: made once at start-up, hidden, shown modally on each use.
class TFInf : public QDialog {
    Q_OBJECT
public:
    explicit TFInf(QWidget* parent = nullptr);
};

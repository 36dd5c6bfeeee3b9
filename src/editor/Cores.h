#pragma once
#include <QDialog>

// The colour dialog "Cores": made once at start-up, hidden, reused.
class TFCores : public QDialog {
    Q_OBJECT
public:
    explicit TFCores(QWidget* parent = nullptr);
};

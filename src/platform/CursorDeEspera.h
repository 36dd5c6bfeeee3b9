#pragma once
// The wait cursor for a scope: shown when made, restored on every path (or
// earlier, by restaurar()).
#include <QApplication>

namespace platform {

class CursorDeEspera {
public:
    explicit CursorDeEspera(Qt::CursorShape forma = Qt::WaitCursor) {
        QApplication::setOverrideCursor(forma);
    }
    ~CursorDeEspera() { restaurar(); }
    CursorDeEspera(const CursorDeEspera&) = delete;
    CursorDeEspera& operator=(const CursorDeEspera&) = delete;

    void restaurar() {
        if (!ativo_) return;
        ativo_ = false;
        QApplication::restoreOverrideCursor();
    }

private:
    bool ativo_ = true;
};

}  // namespace platform

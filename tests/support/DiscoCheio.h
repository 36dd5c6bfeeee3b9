#pragma once
// A small file system of the test's own (a tmpfs mounted on a temporary
// folder), to be filled to the last byte: what the program writes there meets
// a real full disk. Mounting needs root (CI runs as root); elsewhere
// disponivel() is false and motivo() says why, for GTEST_SKIP.
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

class DiscoCheio {
public:
    DiscoCheio();
    ~DiscoCheio();
    DiscoCheio(const DiscoCheio&) = delete;
    DiscoCheio& operator=(const DiscoCheio&) = delete;

    bool disponivel() const { return montado_; }
    const QString& motivo() const { return motivo_; }
    QString path() const { return pasta_.path(); }
    QString file(const QString& nome) const { return pasta_.filePath(nome); }

    // Fills every free byte, so that the next write of any size fails with
    // "no space left"; files can still be created.
    void encher();
    // Frees what encher() took.
    void esvaziar();

private:
    QTemporaryDir pasta_;
    bool montado_ = false;
    QString motivo_;
};

}  // namespace testsupport

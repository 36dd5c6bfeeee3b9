#pragma once
// The command list: reserved words and table names in one sorted list over
// the editor; the chosen one goes in at the caret.
#include <QFrame>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QStringList>

class QTreeWidget;

// The entries as the list holds them: each word with its kind letter, "C" for
// a reserved word and "T" for a table, trimmed, duplicates kept, sorted
// ignoring case with the letter taking part.
QStringList EntradasDaLista(const QStringList& reservadas, const QStringList& tabelas);

class TLista : public QFrame {
    Q_OBJECT
public:
    // The panel and its tree over `editor`; images 0 and 1 of `imagens` mark
    // reserved words and tables.
    TLista(QWidget* editor, const QList<QIcon>& imagens);
    ~TLista() override;

    QTreeWidget* arvore;
    QPointer<QWidget> editor;

    void preencher(const QStringList& reservadas, const QStringList& tabelas);
    // The selected entry goes into the editor; the list closes either way.
    void escolher();
    // Back to the editor without inserting.
    void fechar();

signals:
    void fechada();

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    QPointer<QObject> arvoreViva_;
    QList<QIcon> imagens_;
    bool fechada_ = false;
};

#pragma once
// The editor's undo ring: 10000 snapshots of the whole text and the caret,
// taken before each key. The slots hold what a plain ring of full copies would
// hold, but the ring keeps one full text and, between neighbouring slots, only
// the part where they differ.
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QTextDocument>
#include <string>
#include <vector>

#include "editor/Texto.h"

class QWidget;

class TCtrlZ {
public:
    static constexpr int kSlots = 10000;

    explicit TCtrlZ(QWidget* editor);
    ~TCtrlZ();
    TCtrlZ(const TCtrlZ&) = delete;
    TCtrlZ& operator=(const TCtrlZ&) = delete;

    // Stores the editor's text and caret in the current slot and moves on.
    void Guardar();
    // Steps back one slot and puts its text and caret in the editor.
    void Desfazer();

    int indice() const { return indice_; }
    // What slot `slot` holds (a slot never written holds an empty text and 0).
    QString texto(int slot);
    int posicao(int slot) const { return posicoes_[static_cast<size_t>(slot)]; }
    // Bytes held for the texts.
    size_t memoriaUsada() const;

private:
    // Between slot s and slot s+1: both texts are P + antes + S and
    // P + depois + S, with P `inicio` characters long. Both parts share one
    // string, which holds a key's worth of characters without an allocation.
    struct Ligacao {
        int inicio = 0;
        int tamanhoAntes = 0;
        // The earlier slot is empty and the later one is the text held: no
        // copy of it is kept until the held text crosses over to the empty side.
        bool preguicosa = false;
        std::u16string partes;  // antes, then depois
        QStringView antes() const { return QStringView(partes).left(tamanhoAntes); }
        QStringView depois() const { return QStringView(partes).mid(tamanhoAntes); }
        void definir(int i, QStringView a, QStringView d);
    };
    static int seguinte(int s) { return s + 1 == kSlots ? 0 : s + 1; }
    static int anterior(int s) { return s == 0 ? kSlots - 1 : s - 1; }
    // Turns atual_ into the text of `slot`, along the links that exist.
    void irPara(int slot);
    void passoAtras();    // slot_ to slot_ - 1
    void passoAFrente();  // slot_ to slot_ + 1
    // The link between `outro` (given by `l` against atual_) and the new text
    // of slot_, atual_ with `dif` applied; `outroAntes` says which side it is.
    void recompor(Ligacao& l, bool outroAntes, int difInicio, int difAntes, const QString& depois);
    void trocar(int inicio, qsizetype tamanho, QStringView por);

    // A snapshot reads only what changed: the document tells of every change,
    // and outside the stretch that changed it still holds the text of slot
    // `acompanhado_` (-1: not known, the whole text is read).
    void acompanhar(QTextDocument* doc);
    void anotar(int posicao, int removidos, int acrescentados);
    void sincronizar(int slot);
    // atual_ against the document, from the changed stretch alone; false when
    // that is not known.
    bool diferencaAnotada(editor::Diferenca& d);

    QPointer<QWidget> editor_;
    std::vector<Ligacao> ligacoes_;  // ligacoes_[s] joins s and s + 1
    std::vector<int> posicoes_;
    QString atual_;  // the text of slot slot_
    int slot_ = 0;
    int quebra_ = -1;  // the one link not kept, or -1
    int indice_ = 0;
    QPointer<QTextDocument> documento_;
    QMetaObject::Connection mudancas_;
    int acompanhado_ = -1;
    qsizetype sujoDe_ = 0, sujoAte_ = -1;  // in the document; -1: nothing changed
    qsizetype variacao_ = 0;               // the document's length minus that slot's
};

#include "editor/CtrlZ.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>

#include "editor/Texto.h"

TCtrlZ::TCtrlZ(QWidget* editor) : editor_(editor), ligacoes_(kSlots), posicoes_(kSlots, 0) {}

TCtrlZ::~TCtrlZ() {
    QObject::disconnect(mudancas_);
}

void TCtrlZ::acompanhar(QTextDocument* doc) {
    QObject::disconnect(mudancas_);
    documento_ = doc;
    acompanhado_ = -1;
    if (doc)
        mudancas_ = QObject::connect(doc, &QTextDocument::contentsChange, doc,
                                     [this](int p, int r, int a) { anotar(p, r, a); });
}

void TCtrlZ::anotar(int posicao, int removidos, int acrescentados) {
    variacao_ += acrescentados - removidos;
    if (sujoAte_ < 0) {
        sujoDe_ = posicao;
        sujoAte_ = posicao + acrescentados;
        return;
    }
    // The stretch already changed, where it ends after this change, joined to it.
    qsizetype ate = sujoAte_;
    if (ate >= posicao + removidos)
        ate += acrescentados - removidos;
    else if (ate > posicao)
        ate = posicao + acrescentados;
    sujoDe_ = std::min<qsizetype>(sujoDe_, posicao);
    sujoAte_ = std::max<qsizetype>(ate, posicao + acrescentados);
}

void TCtrlZ::sincronizar(int slot) {
    acompanhado_ = documento_ ? slot : -1;
    sujoDe_ = 0;
    sujoAte_ = -1;
    variacao_ = 0;
}

bool TCtrlZ::diferencaAnotada(editor::Diferenca& d) {
    QTextDocument* doc = editor::documento(editor_);
    if (doc != documento_) {
        acompanhar(doc);
        return false;
    }
    if (!doc || acompanhado_ != slot_) return false;
    const qsizetype n = std::max(0, doc->characterCount() - 1);
    // A change it was not told of: the lengths do not add up.
    if (n - atual_.size() != variacao_) return false;
    if (sujoAte_ < 0) {
        d = {};
        return true;
    }
    // Changes that reach the closing paragraph mark count up to the text's end.
    const qsizetype de = std::min(sujoDe_, n), ate = std::clamp(sujoAte_, de, n);
    const qsizetype ateAntes = ate - variacao_;
    if (ateAntes < de || ateAntes > atual_.size()) return false;
    QTextCursor c(doc);
    c.setPosition(static_cast<int>(de));
    c.setPosition(static_cast<int>(ate), QTextCursor::KeepAnchor);
    const editor::Diferenca parte =
        editor::diferenca(atual_.mid(de, ateAntes - de), c.selectedText());
    d = {de + parte.inicio, parte.tamanhoAntes, parte.depois};
    return true;
}

void TCtrlZ::Ligacao::definir(int i, QStringView a, QStringView d) {
    inicio = i;
    tamanhoAntes = static_cast<int>(a.size());
    partes.assign(reinterpret_cast<const char16_t*>(a.utf16()), static_cast<size_t>(a.size()));
    partes.append(reinterpret_cast<const char16_t*>(d.utf16()), static_cast<size_t>(d.size()));
    partes.shrink_to_fit();
}

void TCtrlZ::trocar(int inicio, qsizetype tamanho, QStringView por) {
    // Grown by a little at a time, not doubled: the held text is the ring's
    // largest part.
    const qsizetype novo = atual_.size() - tamanho + por.size();
    if (novo > atual_.capacity()) atual_.reserve(novo + novo / 64 + 64);
    atual_.replace(inicio, tamanho, por.data(), por.size());
}

void TCtrlZ::passoAtras() {
    const int s = anterior(slot_);
    Ligacao& l = ligacoes_[static_cast<size_t>(s)];
    if (l.preguicosa) {
        // The text goes into the link and the held text becomes the empty one.
        l.definir(0, QStringView(), atual_);
        l.preguicosa = false;
        atual_ = QString();
    } else {
        trocar(l.inicio, l.depois().size(), l.antes());
    }
    slot_ = s;
}

void TCtrlZ::passoAFrente() {
    Ligacao& l = ligacoes_[static_cast<size_t>(slot_)];
    if (l.tamanhoAntes == 0 && l.inicio == 0 && atual_.isEmpty() && !l.partes.empty()) {
        // From an empty slot to a whole text: the link gives its copy up again.
        atual_ = l.depois().toString();
        l.partes = std::u16string();
        l.preguicosa = true;
    } else {
        trocar(l.inicio, l.antes().size(), l.depois());
    }
    slot_ = seguinte(slot_);
}

void TCtrlZ::irPara(int slot) {
    if (slot == slot_) return;
    const int atras = (slot_ - slot + kSlots) % kSlots;   // links slot .. slot_-1
    const int frente = (slot - slot_ + kSlots) % kSlots;  // links slot_ .. slot-1
    bool porTras = atras <= frente;
    if (quebra_ >= 0) {
        // The way back crosses the missing link when it lies in slot .. slot_-1.
        const bool cruzaAtras = (quebra_ - slot + kSlots) % kSlots < atras;
        porTras = !cruzaAtras;
    }
    while (slot_ != slot) porTras ? passoAtras() : passoAFrente();
}

void TCtrlZ::recompor(Ligacao& l, bool outroAntes, int difInicio, int difAntes,
                      const QString& depois) {
    // Both changes in the coordinates of atual_: the link's part and the new one.
    const QString parteAtual = (outroAntes ? l.depois() : l.antes()).toString();
    const QString parteOutro = (outroAntes ? l.antes() : l.depois()).toString();
    const int li = l.inicio, lf = l.inicio + static_cast<int>(parteAtual.size());
    const int di = difInicio, df = difInicio + difAntes;
    const int u0 = std::min(li, di), u1 = std::max(lf, df);
    const QString outro = atual_.mid(u0, li - u0) + parteOutro + atual_.mid(lf, u1 - lf);
    const QString novo = atual_.mid(u0, di - u0) + depois + atual_.mid(df, u1 - df);
    const editor::Diferenca d = editor::diferenca(outro, novo);
    const QStringView outroParte = QStringView(outro).mid(d.inicio, d.tamanhoAntes);
    const int inicio = u0 + static_cast<int>(d.inicio);
    if (outroAntes)
        l.definir(inicio, outroParte, d.depois);
    else
        l.definir(inicio, d.depois, outroParte);
}

void TCtrlZ::Guardar() {
    if (!editor_) return;
    const int w = indice_;
    const int antes = anterior(w);
    // The slot after the newest joins the chain behind it, and its old
    // neighbour ahead (the oldest snapshot) is let go of.
    const bool encadear = quebra_ < 0 || quebra_ == antes;
    irPara(encadear ? antes : w);
    editor::Diferenca d;
    QString texto;
    const bool anotada = diferencaAnotada(d);
    if (!anotada) {
        texto = editor::textoBruto(editor_);
        d = editor::diferenca(atual_, texto);
    }
    const auto mudarAtual = [&] {
        if (anotada)
            trocar(static_cast<int>(d.inicio), d.tamanhoAntes, d.depois);
        else
            atual_ = std::move(texto);
    };
    if (encadear) {
        Ligacao& l = ligacoes_[static_cast<size_t>(antes)];
        // From the empty text, the difference is the whole new one.
        if (atual_.isEmpty() && !d.depois.isEmpty()) {
            l = Ligacao{};
            l.preguicosa = true;
        } else {
            l.preguicosa = false;
            l.definir(static_cast<int>(d.inicio), QStringView(atual_).mid(d.inicio, d.tamanhoAntes),
                      d.depois);
        }
        ligacoes_[static_cast<size_t>(w)] = Ligacao{};
        quebra_ = w;
        mudarAtual();
        slot_ = w;
    } else if (!d.vazia()) {
        const int di = static_cast<int>(d.inicio), da = static_cast<int>(d.tamanhoAntes);
        Ligacao& la = ligacoes_[static_cast<size_t>(antes)];
        // An empty slot before stays joined lazily to whatever this one holds.
        if (quebra_ != antes && !la.preguicosa) recompor(la, true, di, da, d.depois);
        if (quebra_ != w) recompor(ligacoes_[static_cast<size_t>(w)], false, di, da, d.depois);
        mudarAtual();
    }
    sincronizar(w);
    posicoes_[static_cast<size_t>(w)] = editor::cursor(editor_).position();
    indice_ = seguinte(w);
}

void TCtrlZ::Desfazer() {
    indice_ = anterior(indice_);
    if (!editor_) return;
    irPara(indice_);
    editor::substituirTexto(editor_, atual_);
    sincronizar(indice_);
    QTextCursor c = editor::cursor(editor_);
    const int fim = editor::documento(editor_)->characterCount() - 1;
    c.setPosition(std::clamp(posicoes_[static_cast<size_t>(indice_)], 0, fim));
    editor::definirCursor(editor_, c);
}

QString TCtrlZ::texto(int slot) {
    irPara(slot);
    return atual_;
}

size_t TCtrlZ::memoriaUsada() const {
    size_t bytes = static_cast<size_t>(atual_.capacity()) * sizeof(QChar);
    for (const Ligacao& l : ligacoes_)
        if (l.partes.capacity() > 7) bytes += (l.partes.capacity() + 1) * sizeof(char16_t);
    return bytes + ligacoes_.size() * sizeof(Ligacao) + posicoes_.size() * sizeof(int);
}

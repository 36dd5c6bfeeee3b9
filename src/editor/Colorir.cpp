#include "editor/Colorir.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QPlainTextDocumentLayout>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <climits>
#include <memory>

#include "editor/Editor.h"
#include "editor/Linhas.h"
#include "editor/Texto.h"
#include "workspace/Global.h"
#include "workspace/Principal.h"

namespace {

// A pass lexes for at most this long at a time; what is left waits for idle time.
constexpr qint64 kFatiaNs = 8'000'000;
constexpr qint64 kFatiaDaTeclaNs = 4'000'000;
// Idle time begins this long after the key that started a pass.
constexpr int kEsperaMs = 20;

// Per document: what the last pass drew and what is still to do. Every block's
// user state holds the lexer state its last line ended in (-1: not yet lexed).
// A block's classes depend on every block above it (a comment opened there),
// so a pass runs from the first changed block down: a short slice at the key,
// the shown blocks at once when that does not reach them, and the rest in
// slices when the program is idle.
class Colorizador : public QObject {
public:
    explicit Colorizador(QTextDocument* doc) : QObject(doc), doc_(doc) {
        fatias_.setSingleShot(true);
        connect(&fatias_, &QTimer::timeout, this, [this] { fatia(); });
        connect(doc, &QTextDocument::contentsChange, this, [this](int p, int r, int a) {
            faixa_.registrar(p, r, a);
            // Only the trigger keys colour: an edit holds the rest of the
            // pass back until the next one, which goes on from the edit.
            fatias_.stop();
            // A text loaded in place of the old one comes uncoloured, as typed
            // and pasted text keeps the colours around it until the next pass.
            if (p == 0 && a >= doc_->characterCount() - 1) limparFormatos();
        });
    }

    static Colorizador* de(QTextDocument* doc, bool criar) {
        for (QObject* o : doc->children())
            if (auto* c = dynamic_cast<Colorizador*>(o)) return c;
        return criar ? new Colorizador(doc) : nullptr;
    }

    // The part of a pass that the key waits for; the rest is left to idle
    // time. Returns the range of laid-out positions whose drawing changed, or
    // an empty one.
    std::pair<int, int> colorir(QWidget* editor, const QColor& corPalavra);
    void descolorir();
    bool limparFormatos();
    bool pendente() const { return !faixa_.vazia(); }

private:
    void prepararLexico(const QColor& corPalavra);
    // The first block a pass starts at, and the state it starts in.
    QTextBlock inicioDoPasse(int& estado) const;
    // Lexes and draws one block. Returns its end state.
    int desenhar(const QTextBlock& b, int estado);
    void visiveis();
    void avancar(qint64 prazo);
    void fatia();
    // Drawing changed in a block: a block the editor has laid out is laid out
    // again; one it has not takes its formats when it is.
    void alterado(const QTextBlock& b);
    std::pair<int, int> publicar();

    QTextDocument* doc_;
    QPointer<QWidget> editor_;
    QTimer fatias_;
    QElapsedTimer relogio_;
    editor::FaixaAlterada faixa_;
    std::unique_ptr<Lexico> lexico_;
    QStringList reservadas_, tabelas_;  // the lists the lexer was made from
    QColor corPalavra_;
    QTextCharFormat formatos_[8];
    std::vector<Trecho> trechos_;
    QList<QTextLayout::FormatRange> faixas_;
    int alteradoDe_ = INT_MAX, alteradoAte_ = -1;    // formats changed
    int dispostosDe_ = INT_MAX, dispostosAte_ = -1;  // and laid out
};

void Colorizador::prepararLexico(const QColor& corPalavra) {
    // The lists are shared copies: comparing them costs nothing while nobody
    // has replaced them.
    if (!lexico_ || reservadas_ != ListaReservadas() || tabelas_ != NomesTabelas()) {
        reservadas_ = ListaReservadas();
        tabelas_ = NomesTabelas();
        lexico_ = std::make_unique<Lexico>(reservadas_, tabelas_);
        faixa_.tudo();
    }
    if (corPalavra != corPalavra_ || !formatos_[1].isValid()) {
        corPalavra_ = corPalavra;
        for (int c = 1; c <= 7; ++c) formatos_[c] = FormatoDaClasse(Classe(c), corPalavra);
        faixa_.tudo();
    }
}

QTextBlock Colorizador::inicioDoPasse(int& estado) const {
    QTextBlock b = faixa_.inteira() ? doc_->begin() : doc_->findBlock(faixa_.de());
    if (!b.isValid()) b = doc_->lastBlock();
    // A line starts in the state the line before it ended in.
    while (b.previous().isValid() && b.previous().userState() < 0) b = b.previous();
    estado = b.previous().isValid() ? b.previous().userState() : Lexico::Normal;
    return b;
}

int Colorizador::desenhar(const QTextBlock& b, int estado) {
    trechos_.clear();
    const QString texto = b.text();
    const int fim = lexico_->linha(texto, Lexico::Estado(estado), trechos_);
    faixas_.clear();
    faixas_.reserve(static_cast<qsizetype>(trechos_.size()));
    for (const Trecho& t : trechos_)
        faixas_.append({t.inicio, t.tamanho, formatos_[int(t.classe)]});
    QTextLayout* layout = b.layout();
    if (layout->formats() != faixas_) {
        layout->setFormats(faixas_);
        alterado(b);
    }
    return fim;
}

void Colorizador::alterado(const QTextBlock& b) {
    alteradoDe_ = std::min(alteradoDe_, b.position());
    alteradoAte_ = std::max(alteradoAte_, b.position() + b.length());
    const bool plano = qobject_cast<QPlainTextDocumentLayout*>(doc_->documentLayout());
    if (plano && b.layout()->lineCount() == 0) return;
    dispostosDe_ = std::min(dispostosDe_, b.position());
    dispostosAte_ = std::max(dispostosAte_, b.position() + b.length());
}

void Colorizador::visiveis() {
    int de = 0, ate = 0;
    if (!editor_ || !editor::posicoesVisiveis(editor_, de, ate)) return;
    int estado = Lexico::Normal;
    QTextBlock b = inicioDoPasse(estado);
    const QTextBlock primeiro = doc_->findBlock(de), ultimo = doc_->findBlock(ate);
    if (!primeiro.isValid() || !ultimo.isValid() || ultimo.blockNumber() < b.blockNumber()) return;
    // The blocks above the shown ones are scanned only for the state they
    // leave, straight from one copy of the text; the pass draws them, and sets
    // every block's state, when it gets there.
    const int desenharDe = primeiro.blockNumber();
    if (b.blockNumber() < desenharDe) {
        // Walking blocks costs more than lexing them: the lines are found by
        // their separators.
        const QString bruto = doc_->toRawText();
        const QChar* p = bruto.constData();
        const qsizetype fim = primeiro.position() - 1;  // the separator before it
        for (qsizetype i = b.position(); i <= fim;) {
            qsizetype j = i;
            while (j < fim && p[j] != QChar::ParagraphSeparator) ++j;
            estado = Lexico::estadoAoFim(p + i, j - i, Lexico::Estado(estado));
            i = j + 1;
        }
        b = primeiro;
    }
    for (; b.isValid(); b = b.next()) {
        estado = desenhar(b, estado);
        if (b == ultimo) break;
    }
}

void Colorizador::avancar(qint64 prazo) {
    if (faixa_.vazia()) return;
    const int ate = faixa_.inteira() ? doc_->characterCount() : faixa_.ate();
    int estado = Lexico::Normal;
    QTextBlock b = inicioDoPasse(estado);
    const int limite = BlocosPorFatia();
    int feitos = 0;
    for (; b.isValid(); b = b.next()) {
        if (feitos > 0 && (limite > 0 ? feitos >= limite : relogio_.nsecsElapsed() >= prazo)) {
            // The rest waits; a later edit above it moves its start up.
            faixa_.restante(b.position(), ate);
            return;
        }
        ++feitos;
        const int anterior = b.userState();
        const int fim = desenhar(b, estado);
        b.setUserState(fim);
        estado = fim;
        // Past the changed text, a line that ends as it did before leaves the
        // rest as it was.
        if (b.position() + b.length() > ate && fim == anterior) break;
    }
    faixa_.limpar();
}

std::pair<int, int> Colorizador::publicar() {
    // What the editor shows, or has laid out, changed.
    const std::pair<int, int> r{dispostosDe_, dispostosAte_};
    // Every block given formats is marked, laid out or not: the document keeps
    // the range of such changes and would hand it to the next edit's change
    // signal, as if the whole text had been replaced.
    if (alteradoAte_ >= 0)
        doc_->markContentsDirty(alteradoDe_,
                                std::min(alteradoAte_, doc_->characterCount()) - alteradoDe_);
    // Only the lines laid out may wrap otherwise; the others are counted from
    // their characters.
    if (dispostosAte_ >= 0 && editor_)
        if (auto* contador = editor::ContadorLinhas::de(editor_))
            contador->marcar(dispostosDe_, std::min(dispostosAte_, doc_->characterCount()));
    alteradoDe_ = dispostosDe_ = INT_MAX;
    alteradoAte_ = dispostosAte_ = -1;
    return r;
}

std::pair<int, int> Colorizador::colorir(QWidget* editor, const QColor& corPalavra) {
    editor_ = editor;
    relogio_.start();
    prepararLexico(corPalavra);
    if (faixa_.vazia()) return {0, -1};
    // A short slice first: a small edit ends within it. When the pass has more
    // to do, the shown lines are drawn now, from the state the lines above
    // them leave, and the rest waits for idle time, which begins once the key
    // that started the pass has been handled.
    avancar(kFatiaDaTeclaNs);
    // Each drawn stretch is marked apart: one mark from the top of the text to
    // the shown lines would have every block between laid out anew.
    std::pair<int, int> r = publicar();
    if (pendente()) {
        visiveis();
        const std::pair<int, int> v = publicar();
        if (v.second >= 0) r = {std::min(r.first, v.first), std::max(r.second, v.second)};
        fatias_.start(kEsperaMs);
    }
    return r;
}

void Colorizador::fatia() {
    TFPrincipal* janela = FPrincipal();
    // Disconnected, unticked or emptied in between: the next trigger key goes on.
    if (!editor_ || !janela || !janela->IBBanco.connected() || !janela->CBValidar->isChecked() ||
        doc_->isEmpty() || !pendente())
        return;
    if (!GuardaColorir()) {
        fatias_.start(0);
        return;
    }
    GuardaColorir() = false;
    struct Liberar {
        ~Liberar() { GuardaColorir() = true; }
    } liberar;
    relogio_.start();
    prepararLexico(CorDaPalavra());
    avancar(kFatiaNs);
    const bool continuar = pendente();
    const QPointer<QWidget> editor = editor_;
    if (publicar().second >= 0 && editor) editor::avisarMudanca(editor);
    if (continuar && pendente() && editor) fatias_.start(0);
}

bool Colorizador::limparFormatos() {
    fatias_.stop();
    int de = INT_MAX, ate = -1;
    for (QTextBlock b = doc_->begin(); b.isValid(); b = b.next()) {
        b.setUserState(-1);
        if (!b.layout()->formats().isEmpty()) {
            b.layout()->clearFormats();

            de = std::min(de, b.position());
            ate = b.position() + b.length();
        }
    }
    faixa_.tudo();
    if (ate < 0) return false;
    doc_->markContentsDirty(de, std::min(ate, doc_->characterCount()) - de);
    return true;
}

void Colorizador::descolorir() {
    limparFormatos();
}

}  // namespace

int& BlocosPorFatia() {
    static int blocos = 0;
    return blocos;
}

bool ColorirPendente(QWidget* editor) {
    QTextDocument* doc = editor::documento(editor);
    Colorizador* c = doc ? Colorizador::de(doc, false) : nullptr;
    return c && c->pendente();
}

bool& GuardaColorir() {
    static bool livre = true;
    return livre;
}

QFont FonteColorida() {
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(13);
    f.setStyleStrategy(QFont::PreferNoShaping);  // as the editor's own font
    return f;
}

QTextCharFormat FormatoDaClasse(Classe classe, const QColor& corPalavra) {
    QTextCharFormat f;
    f.setFont(FonteColorida(), QTextCharFormat::FontPropertiesAll);
    f.setFontWeight(classe == Classe::Reservada ? QFont::Bold : QFont::Normal);
    f.setFontItalic(classe == Classe::Comentario);
    QColor cor;
    switch (classe) {
        case Classe::Comentario:
            cor = QColor(128, 128, 128);
            break;
        case Classe::Palavra:
            cor = corPalavra;
            break;
        case Classe::Reservada:
            cor = QColor(0, 255, 255);
            break;
        case Classe::Numero:
            cor = QColor(255, 0, 0);
            break;
        case Classe::Pontuacao:
            cor = QColor(0, 255, 255);
            break;
        case Classe::Texto:
            cor = QColor(255, 255, 0);
            break;
        case Classe::Tabela:
            cor = QColor(0, 255, 0);
            break;
    }
    f.setForeground(cor);
    return f;
}

void ColorirEditor(QWidget* editor) {
    TFPrincipal* janela = FPrincipal();
    QTextDocument* doc = editor::documento(editor);
    if (!janela || !doc || !janela->IBBanco.connected() || doc->isEmpty() ||
        !janela->CBValidar->isChecked() || !GuardaColorir())
        return;
    GuardaColorir() = false;
    struct Liberar {
        ~Liberar() { GuardaColorir() = true; }
    } liberar;
    const QTextCursor antes = editor::cursor(editor);
    Colorizador::de(doc, true)->colorir(editor, CorDaPalavra());
    if (editor::cursor(editor).position() != antes.position()) editor::definirCursor(editor, antes);
    // A pass is a change of the editor like any other.
    editor::avisarMudanca(editor);
}

void DescolorirEditor(QWidget* editor) {
    if (QTextDocument* doc = editor::documento(editor))
        if (Colorizador* c = Colorizador::de(doc, false)) c->descolorir();
}

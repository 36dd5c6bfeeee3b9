#include "editor/Colorir.h"

#include <QCheckBox>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <memory>

#include "editor/Editor.h"
#include "editor/Linhas.h"
#include "editor/Texto.h"
#include "workspace/Global.h"
#include "workspace/Principal.h"

namespace {

// Per document: what the last pass drew and what changed since. Every block's
// user state holds the lexer state its last line ended in (-1: not yet lexed).
class Colorizador : public QObject {
public:
    explicit Colorizador(QTextDocument* doc) : QObject(doc), doc_(doc) {
        connect(doc, &QTextDocument::contentsChange, this, [this](int p, int r, int a) {
            faixa_.registrar(p, r, a);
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

    // Returns the changed range of positions, or an empty one.
    std::pair<int, int> colorir(const QColor& corPalavra);
    void descolorir();
    bool limparFormatos();

private:
    void prepararLexico(const QColor& corPalavra);

    QTextDocument* doc_;
    editor::FaixaAlterada faixa_;
    std::unique_ptr<Lexico> lexico_;
    QStringList reservadas_, tabelas_;  // the lists the lexer was made from
    QColor corPalavra_;
    QTextCharFormat formatos_[8];
    std::vector<Trecho> trechos_;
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

std::pair<int, int> Colorizador::colorir(const QColor& corPalavra) {
    prepararLexico(corPalavra);
    if (faixa_.vazia()) return {0, -1};
    const bool tudo = faixa_.inteira();
    const int ate = tudo ? INT_MAX : faixa_.ate();
    QTextBlock b = tudo ? doc_->begin() : doc_->findBlock(faixa_.de());
    // A line starts in the state the line before it ended in.
    while (b.previous().isValid() && b.previous().userState() < 0) b = b.previous();
    int estado = b.previous().isValid() ? b.previous().userState() : Lexico::Normal;
    int alteradoDe = INT_MAX, alteradoAte = -1;
    QList<QTextLayout::FormatRange> faixas;
    for (; b.isValid(); b = b.next()) {
        const int anterior = b.userState();
        trechos_.clear();
        const QString texto = b.text();
        const int fim = lexico_->linha(texto, Lexico::Estado(estado), trechos_);
        faixas.clear();
        faixas.reserve(static_cast<qsizetype>(trechos_.size()));
        for (const Trecho& t : trechos_)
            faixas.append({t.inicio, t.tamanho, formatos_[int(t.classe)]});
        QTextLayout* layout = b.layout();
        if (layout->formats() != faixas) {
            layout->setFormats(faixas);
            alteradoDe = std::min(alteradoDe, b.position());
            alteradoAte = std::max(alteradoAte, b.position() + b.length());
        }
        b.setUserState(fim);
        estado = fim;
        // Past the changed text, a line that ends as it did before leaves the
        // rest as it was.
        if (b.position() + b.length() > ate && fim == anterior) break;
    }
    faixa_.limpar();
    if (alteradoAte >= 0) {
        alteradoAte = std::min(alteradoAte, doc_->characterCount());
        doc_->markContentsDirty(alteradoDe, alteradoAte - alteradoDe);
    }
    return {alteradoDe, alteradoAte};
}

bool Colorizador::limparFormatos() {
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
    const auto [de, ate] = Colorizador::de(doc, true)->colorir(CorDaPalavra());
    if (ate >= 0)
        if (auto* contador = editor::ContadorLinhas::de(editor)) contador->marcar(de, ate);
    if (editor::cursor(editor).position() != antes.position()) editor::definirCursor(editor, antes);
    // A pass is a change of the editor like any other.
    editor::avisarMudanca(editor);
}

void DescolorirEditor(QWidget* editor) {
    if (QTextDocument* doc = editor::documento(editor))
        if (Colorizador* c = Colorizador::de(doc, false)) c->descolorir();
}

/*
 * Turns an index from 0 to 49 into a colour and a name, and offers that list in three drop-down
 * boxes of a small modal dialog. The index is the only link between a box, the two tables and a
 * caller's stored choice, so row order matters. The dialog changes no colour itself: either button
 * sets a flag on the main window's editor and closes, and the code that opened it then reads the
 * boxes. The first dialog built is the shared one that FCores() returns.
 */
#include "editor/Cores.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>

#include "editor/Editor.h"

namespace {

// A QPointer empties itself when the dialog is deleted, for instance by its parent, so FCores()
// can't return a dangling pointer.
QPointer<TFCores>& instancia() {
    static QPointer<TFCores> d;
    return d;
}

struct CorFixa {
    const char* nome;
    int r, g, b;
};

// A row's position is its list index, 0 to 19; moving a row changes what an index held elsewhere
// means.
const CorFixa kFixas[20] = {
    {"Preto", 0, 0, 0},
    {"Marrom", 128, 0, 0},
    {"Verde", 0, 128, 0},
    {"Oliva", 128, 128, 0},
    {"Azul-marinho", 0, 0, 128},
    {"Roxo", 128, 0, 128},
    {"Azul-petróleo", 0, 128, 128},
    {"Cinza", 128, 128, 128},
    {"Prata", 192, 192, 192},
    {"Vermelho", 255, 0, 0},
    {"Lima", 0, 255, 0},
    {"Amarelo", 255, 255, 0},
    {"Azul", 0, 0, 255},
    {"Fúcsia", 255, 0, 255},
    {"Água", 0, 255, 255},
    {"Branco", 255, 255, 255},
    {"Verde-dinheiro", 192, 220, 192},
    {"Azul-celeste", 166, 202, 240},
    {"Creme", 255, 251, 240},
    {"Cinza médio", 160, 160, 164},
};

// The desktop's colours 20 to 49, as the roles of the application's palette.
struct CorDoSistema {
    const char* nome;
    QPalette::ColorGroup grupo;
    QPalette::ColorRole papel;
};

// Row i is list entry 20 + i. Several rows share a role, so different entries can show one colour:
// 21, 29, 32 and 42 are all the active Highlight.
const CorDoSistema kSistema[30] = {
    {"Borda ativa", QPalette::Active, QPalette::Window},
    {"Título ativo", QPalette::Active, QPalette::Highlight},
    {"Área de trabalho do aplicativo", QPalette::Active, QPalette::Dark},
    {"Fundo da área de trabalho", QPalette::Active, QPalette::Shadow},
    {"Face do botão", QPalette::Active, QPalette::Button},
    {"Realce do botão", QPalette::Active, QPalette::Light},
    {"Sombra do botão", QPalette::Active, QPalette::Mid},
    {"Texto do botão", QPalette::Active, QPalette::ButtonText},
    {"Texto do título", QPalette::Active, QPalette::HighlightedText},
    {"Gradiente do título ativo", QPalette::Active, QPalette::Highlight},
    {"Gradiente do título inativo", QPalette::Inactive, QPalette::Midlight},
    {"Texto esmaecido", QPalette::Disabled, QPalette::Text},
    {"Realce", QPalette::Active, QPalette::Highlight},
    {"Texto realçado", QPalette::Active, QPalette::HighlightedText},
    {"Destaque ativo", QPalette::Active, QPalette::Link},
    {"Borda inativa", QPalette::Inactive, QPalette::Window},
    {"Título inativo", QPalette::Inactive, QPalette::Midlight},
    {"Texto do título inativo", QPalette::Disabled, QPalette::WindowText},
    {"Fundo da dica", QPalette::Active, QPalette::ToolTipBase},
    {"Texto da dica", QPalette::Active, QPalette::ToolTipText},
    {"Menu", QPalette::Active, QPalette::Window},
    {"Barra de menus", QPalette::Active, QPalette::Window},
    {"Realce do menu", QPalette::Active, QPalette::Highlight},
    {"Texto do menu", QPalette::Active, QPalette::WindowText},
    {"Barra de rolagem", QPalette::Active, QPalette::Midlight},
    {"Sombra escura 3D", QPalette::Active, QPalette::Shadow},
    {"Luz 3D", QPalette::Active, QPalette::Midlight},
    {"Janela", QPalette::Active, QPalette::Base},
    {"Moldura da janela", QPalette::Active, QPalette::Shadow},
    {"Texto da janela", QPalette::Active, QPalette::Text},
};

// Items are added in index order, so currentIndex() can go straight to CorDaLista. The swatches
// are drawn once here and don't follow a later palette change.
QComboBox* caixaDeCores(QWidget* pai, const QString& nome) {
    auto* c = new QComboBox(pai);
    c->setObjectName(nome);
    for (int i = 0; i < kCoresNaLista; ++i) {
        QPixmap amostra(12, 12);
        amostra.fill(CorDaLista(i));
        // A one-pixel pen outlines an 11 by 11 rectangle over 12 by 12 pixels, exactly the
        // swatch's edge. The temporary painter ends with this statement, before the pixmap is
        // copied into the icon.
        QPainter(&amostra).drawRect(0, 0, 11, 11);
        c->addItem(QIcon(amostra), NomeDaCor(i));
    }
    return c;
}

}  // namespace

QColor CorDaLista(int indice) {
    if (indice < 0 || indice >= kCoresNaLista) return QColor(0, 0, 0);
    if (indice < 20) return QColor(kFixas[indice].r, kFixas[indice].g, kFixas[indice].b);
    const CorDoSistema& s = kSistema[indice - 20];
    // Read from the palette at each call, so the result follows the current theme. Index 25, for
    // example, takes row 5, the active Light role.
    return QApplication::palette().color(s.grupo, s.papel);
}

// Outside the list the name is a null string. The tables hold UTF-8, which the accented names
// need.
QString NomeDaCor(int indice) {
    if (indice < 0 || indice >= kCoresNaLista) return QString();
    return QString::fromUtf8(indice < 20 ? kFixas[indice].nome : kSistema[indice - 20].nome);
}

TFCores* FCores() {
    return instancia().data();
}

TFCores::TFCores(QWidget* parent) : QDialog(parent) {
    // A second dialog built while the first lives doesn't replace it.
    if (!instancia()) instancia() = this;
    setObjectName(QStringLiteral("FCores"));
    setWindowTitle(QStringLiteral("Cores"));
    // A fixed border and a title bar without buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(182, 174);
    setModal(true);
    const struct {
        const char* rotulo;
        const char* nome;
        QComboBox** caixa;
    } caixas[] = {{"Cor do fundo", "CorFundo", &CorFundo},
                  {"Cor do texto", "CorTexto", &CorTexto},
                  {"Cor das palavras reservadas", "CorReservada", &CorReservada}};
    // Rows start at 6, 50 and 94; the last box ends at 133, clear of the buttons at 142. Another
    // row needs a taller dialog and lower buttons.
    int y = 6;
    for (const auto& c : caixas) {
        auto* rotulo = new QLabel(QString::fromUtf8(c.rotulo), this);
        rotulo->setGeometry(8, y, 166, 16);
        *c.caixa = caixaDeCores(this, QString::fromLatin1(c.nome));
        (*c.caixa)->setGeometry(8, y + 17, 166, 22);
        y += 44;
    }
    BOK = new QPushButton(QStringLiteral("OK"), this);
    BOK->setObjectName(QStringLiteral("BOK"));
    BOK->setGeometry(8, 142, 80, 25);
    BOK->setDefault(true);
    BCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    BCancelar->setObjectName(QStringLiteral("BCancelar"));
    BCancelar->setGeometry(94, 142, 80, 25);
    // Keeps Cancelar from becoming the default button when it takes the focus; OK stays the
    // default.
    BCancelar->setAutoDefault(false);
    connect(BOK, &QPushButton::clicked, this, [this] { BOKClick(); });
    connect(BCancelar, &QPushButton::clicked, this, [this] { BCancelarClick(); });
}

TFCores::~TFCores() {
    // Clears the shared pointer before the base destructors run, and leaves it alone if another
    // dialog is the registered one.
    if (instancia() == this) instancia() = nullptr;
}

void TFCores::BOKClick() {
    // With no main window editor there is no flag to set, and the dialog still closes.
    if (TEditorPrincipal* e = EditorPrincipal()) e->CoresConfirmadas = true;
    accept();
}

void TFCores::BCancelarClick() {
    if (TEditorPrincipal* e = EditorPrincipal()) e->CoresConfirmadas = true;
    reject();
}

// QDialog's own Esc handling would call reject() directly and skip BCancelarClick, leaving the
// flag unset. Esc with a modifier goes on to the base class.
void TFCores::keyPressEvent(QKeyEvent* evento) {
    // Esc is the "Cancelar" button, not a plain close.
    if (evento->key() == Qt::Key_Escape && evento->modifiers() == Qt::NoModifier) {
        BCancelar->click();
        return;
    }
    QDialog::keyPressEvent(evento);
}

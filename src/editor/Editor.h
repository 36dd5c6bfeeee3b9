#pragma once
// The SQL editor of the main window: its keys, line numbers, bookmarks, undo
// ring, find, command list, pop-up menu and colours. One instance lives with
// the main window, as its child.
#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <set>

#include "editor/CtrlZ.h"

class QKeyEvent;
class TFPrincipal;

class TEditorPrincipal : public QObject {
    Q_OBJECT
public:
    explicit TEditorPrincipal(TFPrincipal& janela);
    ~TEditorPrincipal() override;

    TFPrincipal& janela;

    // Looked up from the colour indexes at each connection and after "Cores";
    // black and white until the first.
    QColor CorDeFundo{Qt::black};
    QColor CorDePalavra{Qt::white};
    // Set by either button of "Cores" and never cleared.
    bool CoresConfirmadas = false;
    bool ListaAberta = false;
    QString PalavraProcurada;
    std::unique_ptr<TCtrlZ> CtrlZ;  // while connected

    // Editor events. The key handlers return true when they took the key.
    bool RSQLKeyDown(QKeyEvent* evento);
    bool RSQLKeyPress(QKeyEvent* evento);
    void RSQLKeyUp(QKeyEvent* evento);
    void RSQLChange();

    void AtualizarLinhas();
    // Scrolls the line numbers to the editor's top displayed line.
    void AcompanharRolagem();
    void AplicarCores();
    void CBValidarClick();
    void Cores1Click();
    void SBLocClick();
    void LocalizarProxima();
    void AbrirListaComandos();
    // The pop-up menu: copy, cut, paste, the control's own undo, the list.
    void Colar1Click();
    void Recortar1Click();
    void Colar2Click();
    void Voltar1Click();
    void lista1Click() { AbrirListaComandos(); }

    void CoresDaConexao();
    // Deletes the displayed line `linha` with one of its line breaks.
    void ExcluirLinha(int linha);
    // Bookmark `digito` on the caret's line, or off wherever it is.
    void AlternarMarcador(int digito);
    void IrParaMarcador(int digito);

    // The displayed line that holds `posicao`, and where that line starts.
    void linhaExibidaDoCursor(int posicao, int& linha, int& inicio);

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void irParaLinha(int linha);
    void ajustarColuna();

    bool acompanhando_ = false;
    int teclaPressionada_ = 0;  // the last key pressed in the editor
    int alturaItem_ = 16;
    QFont fonteDaAltura_;
    bool recontagem_ = false;

    QObject* rsql_ = nullptr;
    std::set<int> marcados_;  // items whose text holds a bookmark
    bool reenviando_ = false;
};

// The editor of the one main window, or none.
TEditorPrincipal* EditorPrincipal();
// The colour of ordinary words in a colouring pass.
QColor CorDaPalavra();

// Makes every main window made from now on get its SQL editor aids, and sets
// the main window's hooks that belong to the editor. Calling it again changes
// nothing.
void InstalarEditor();

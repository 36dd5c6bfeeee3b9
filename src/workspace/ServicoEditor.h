#pragma once
// The SQL editor, as the main window uses it when the connection opens and
// closes and when it shows the caret's position.
class QWidget;

struct ServicoEditor {
    static constexpr const char* kNome = "o editor de SQL";
    virtual ~ServicoEditor() = default;

    virtual void CriarDesfazer() = 0;  // the undo ring over the editor
    virtual void LiberarDesfazer() = 0;
    // A snapshot in the undo ring now, as before a key: a text a command puts
    // in the editor then goes with one Ctrl+Z.
    virtual void GuardarDesfazer() {}
    virtual void CoresDaConexao() = 0;    // editor colours from the stored indexes
    virtual void AplicarCores() = 0;      // background, line numbers, caret at the end
    virtual void MontarReservadas() = 0;  // the built-in reserved words, anew
    // The displayed line (a wrapped line counts as several) that holds an
    // editor position, and the position that line starts at.
    virtual void LinhaExibida(int posicao, int& linha, int& inicioDaLinha) = 0;
    // `alvo` wears the main editor's font and background, and its text colour
    // too when `comTexto`; nothing when there is no main editor.
    virtual void VestirComoEditor(QWidget& alvo, bool comTexto) = 0;
};

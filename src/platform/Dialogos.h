// Every box the program shows goes through here, so that tests can answer them
// and check their exact texts instead of blocking on a real dialog.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace platform {

// Titles given to the boxes when the caller names none.
inline constexpr char16_t kTituloPrograma[] = u"Vandrel";
inline constexpr char16_t kTituloConfirmacao[] = u"Confirmação";
inline constexpr char16_t kTituloAviso[] = u"Aviso";
inline constexpr char16_t kTituloErro[] = u"Erro";
inline constexpr char16_t kTituloInformacao[] = u"Informação";
inline constexpr char16_t kTituloLogin[] = u"Login do banco de dados";

// A file choice. The filter is written as the program's texts have it:
// "Descrição|*.a;*.b|Outra|*.c".
struct OpcoesArquivo {
    QString titulo{};
    QString filtro{};
    QString pastaInicial{};    // empty: the user's home folder
    QString nomeProposto{};    // file name offered in the name field
    QString extensaoPadrao{};  // added to a typed name without extension ("gdb", no dot)
    int filtroInicial = 0;     // index of the pair of the filter selected at first
};

struct Login {
    QString usuario;
    QString senha;
    bool operator==(const Login&) const = default;
};

enum class Icone { Pergunta, Aviso, Erro, Informacao, Nenhum };

enum class ModoArquivo { Abrir, AbrirVarios, Salvar };

enum class Resposta3 { Sim, Nao, Cancelar };

class Dialogos {
public:
    virtual ~Dialogos();

    // Yes/No with Yes as the default button; true only for Yes.
    bool confirmar(const QString& texto, const QString& titulo = {});
    // The same question in a warning box.
    bool confirmarAviso(const QString& texto, const QString& titulo = {});
    // Yes/No/Cancel with Yes as the default button; closing the box cancels.
    Resposta3 confirmarOuCancelar(const QString& texto, const QString& titulo = {});
    void erro(const QString& texto, const QString& titulo = {});
    void informar(const QString& texto, const QString& titulo = {});
    // The plain message box, titled with the program's name.
    void mensagem(const QString& texto);

    // No answer when the box is cancelled.
    std::optional<QString> perguntar(const QString& titulo, const QString& prompt,
                                     const QString& padrao = {});

    // Chosen path, or empty when cancelled.
    QString escolherArquivoParaAbrir(const OpcoesArquivo& opcoes);
    QStringList escolherArquivosParaAbrir(const OpcoesArquivo& opcoes);
    QString escolherArquivoParaSalvar(const OpcoesArquivo& opcoes);

    // The database login prompt: the database (or server) is shown, user and
    // password start with the given values. No answer when cancelled.
    std::optional<Login> pedirLogin(const QString& banco, const QString& usuario,
                                    const QString& senha);

protected:
    // What each implementation has to show; titles are already filled in.
    virtual bool perguntaSimNao(Icone icone, const QString& titulo, const QString& texto) = 0;
    virtual Resposta3 perguntaSimNaoCancelar(const QString& titulo, const QString& texto) = 0;
    virtual void caixaOk(Icone icone, const QString& titulo, const QString& texto) = 0;
    virtual std::optional<QString> caixaEntrada(const QString& titulo, const QString& prompt,
                                                const QString& padrao) = 0;
    virtual QStringList escolhaArquivos(ModoArquivo modo, const OpcoesArquivo& opcoes) = 0;
    virtual std::optional<Login> caixaLogin(const QString& banco, const Login& inicial) = 0;
};

// The implementation in use. Until one is installed, the Qt dialogs.
Dialogos& dialogos();

// Puts `novos` in use and hands back the previous one (null when the Qt
// dialogs had not been made yet). Installing null goes back to the Qt dialogs.
std::unique_ptr<Dialogos> instalarDialogos(std::unique_ptr<Dialogos> novos);

// The real boxes, Qt dialogs over the active window.
class DialogosQt : public Dialogos {
protected:
    bool perguntaSimNao(Icone icone, const QString& titulo, const QString& texto) override;
    Resposta3 perguntaSimNaoCancelar(const QString& titulo, const QString& texto) override;
    void caixaOk(Icone icone, const QString& titulo, const QString& texto) override;
    std::optional<QString> caixaEntrada(const QString& titulo, const QString& prompt,
                                        const QString& padrao) override;
    QStringList escolhaArquivos(ModoArquivo modo, const OpcoesArquivo& opcoes) override;
    std::optional<Login> caixaLogin(const QString& banco, const Login& inicial) override;
};

// The program's texts end lines with a carriage return, alone or before a line
// feed; Qt breaks lines only at line feeds.
QString quebrasDeLinha(const QString& texto);

// "Desc|*.a;*.b|Desc2|*.c" to Qt's "Desc (*.a *.b);;Desc2 (*.c)". "*.*" means
// every file, as it does on Windows; a .gdb pattern also accepts .fdb, the
// extension Firebird databases usually have here. Patterns a description ends
// with in parentheses give way to the converted ones. A description left
// without patterns at the end is dropped.
QString filtroQt(const QString& filtro);

}  // namespace platform

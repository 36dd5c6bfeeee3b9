#pragma once
// "Versão" / "AtualizarVersão": the updater is downloaded beside the program,
// checked against the digest in the settings, started, and the program ends
// so that it can be replaced.
#include <QString>
#include <functional>

// `pasta`, a separator unless it already ends with one, then "VandrelUp.exe".
QString CaminhoAtualizador(const QString& pasta);

// The folder of the running executable; tests put the updater elsewhere.
QString PastaExecutavel();
void DefinirPastaExecutavel(const QString& pasta);  // empty: the real one again

// How the program ends before the updater runs: the main window is closed now
// as the user closes it (its questions, the commit, ULT.SQL and the settings
// files), and once that is done the application quits after the current event.
// False when the closing was refused (the user said No): then nothing ends and
// the updater is not started. Tests put their own here.
std::function<bool()>& EncerrarPrograma();

// The texts the user is told when no update takes place.
inline constexpr char16_t kSemResumo[] =
    u"A atualização não pode ser iniciada porque o resumo SHA-256 esperado não está configurado.";
inline constexpr char16_t kEnderecoRecusado[] =
    u"A atualização não pode ser iniciada porque o endereço de atualização não usa HTTPS.";
inline constexpr char16_t kFalhaDownload[] =
    u"Não foi possível baixar a atualização, e o programa continua nesta versão.";
inline constexpr char16_t kNaoConfere[] =
    u"O arquivo baixado não confere com o resumo SHA-256 esperado e foi apagado.";
inline constexpr char16_t kFalhaInicio[] =
    u"Não foi possível iniciar o atualizador baixado: o programa foi encerrado e continua nesta "
    u"versão.";

// Downloads, checks, ends the program through its own closing and only then
// starts the updater. A close of the main window asked for while the download
// runs stops the download; the program then closes in its own way.
void AtualizarVerso1Click();

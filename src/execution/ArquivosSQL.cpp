#include "execution/ArquivosSQL.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>

#include "platform/Codificacao.h"
#include "platform/Dialogos.h"
#include "platform/GravacaoSegura.h"
#include "platform/PastaPrograma.h"
#include "workspace/Principal.h"
#include "workspace/Servico.h"
#include "workspace/ServicoEditor.h"

namespace {

QString caminhoDe(const QString& arquivo) {
    return arquivo.trimmed().isEmpty() ? platform::arquivoNaPasta(QStringLiteral("ULT.SQL"))
                                       : arquivo;
}

// The encoding and line ends each file was last read or written in, so that
// saving it again writes the bytes it came with (a Windows-1252 file with CR LF
// lines stays so).
struct Formato {
    platform::Codificacao codificacao = platform::Codificacao::Utf8;
    platform::FimDeLinha fim = platform::FimDeLinha::CrLf;
};

QHash<QString, Formato>& formatosLidos() {
    static QHash<QString, Formato> lidos;
    return lidos;
}

// The format of the file the editor's text came from: "Salvar como" writes
// the text the way it was read.
Formato& formatoDoEditor() {
    static Formato formato;
    return formato;
}

QString chaveDe(const QString& caminho) {
    return QFileInfo(caminho).absoluteFilePath();
}

// What the program writes in its own folder may hold passwords typed into the
// editor (CREATE USER ... PASSWORD): readable by its owner only.
bool naPastaDoPrograma(const QString& caminho) {
    return QDir(QFileInfo(caminho).absolutePath()) == QDir(platform::pastaPrograma());
}

}  // namespace

bool GravarArquivoDoPrograma(const QString& caminho, const QByteArray& bytes, QString* erro) {
    return platform::gravarArquivo(caminho, bytes,
                                   naPastaDoPrograma(caminho) ? platform::AcessoArquivo::SoDono
                                                              : platform::AcessoArquivo::Padrao,
                                   erro);
}

QString AvisoSQLNaoSalvo() {
    return QStringLiteral("NÃO FOI POSSÍVEL SALVAR O SQL");
}

QString TextoDoEditor(const QPlainTextEdit* editor) {
    // toPlainText() would turn no-break spaces into blanks, and the file must
    // come back byte for byte.
    QString texto = editor->document()->toRawText();
    texto.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    texto.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return texto;
}

bool CarregarSQL(QPlainTextEdit* editor, const QString& arquivo) {
    QFile f(caminhoDe(arquivo));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) return false;
    Formato lido;
    lido.fim = platform::fimDeLinhaDe(bytes);
    const QString texto =
        platform::lerLinhas(platform::decodificar(bytes, &lido.codificacao), lido.fim);
    formatosLidos().insert(chaveDe(f.fileName()), lido);
    formatoDoEditor() = lido;
    editor->setPlainText(texto);
    Servico<ServicoEditor>::obter().AplicarCores();
    if (TFPrincipal* janela = FPrincipal(); janela && editor == janela->RSQL) {
        // What fills the editor shows it, and the caret's place is the new one.
        janela->PageControl2->setCurrentIndex(0);
        janela->PosicaoCursor();
    }
    return true;
}

bool SalvarSQL(const QString& texto, const QString& arquivo, bool comoOEditor) {
    const QString caminho = caminhoDe(arquivo);
    const QString chave = chaveDe(caminho);
    const auto conhecido = formatosLidos().constFind(chave);
    const Formato formato = comoOEditor                           ? formatoDoEditor()
                            : conhecido != formatosLidos().cend() ? *conhecido
                                                                  : Formato{};
    const QString linhas = platform::escreverLinhas(texto, formato.fim);
    if (!GravarArquivoDoPrograma(caminho, platform::codificar(linhas, formato.codificacao)))
        return false;
    formatosLidos().insert(chave, formato);
    return true;
}

void SBAbrirClick(TFPrincipal& janela) {
    const QString arquivo = platform::dialogos().escolherArquivoParaAbrir(janela.Abrir);
    if (!arquivo.isEmpty()) CarregarSQL(janela.RSQL, arquivo);
    janela.AtualizarEstados();
}

void SBSalvarClick(TFPrincipal& janela) {
    const QString arquivo = platform::dialogos().escolherArquivoParaSalvar(janela.Salvar);
    if (!arquivo.isEmpty() && !SalvarSQL(TextoDoEditor(janela.RSQL), arquivo, true))
        janela.definirPainel(1, AvisoSQLNaoSalvo(), true);
    janela.AtualizarEstados();
}

void SpeedButton1Click(TFPrincipal& janela) {
    // The button says the text has changes not yet in ULT.SQL: it goes off only
    // when they are.
    if (!SalvarSQL(TextoDoEditor(janela.RSQL), QString())) {
        janela.definirPainel(1, AvisoSQLNaoSalvo(), true);
        return;
    }
    janela.SpeedButton1->setEnabled(false);
    janela.definirPainel(1, QString());
}

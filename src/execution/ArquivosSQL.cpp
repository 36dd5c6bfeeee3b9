#include "execution/ArquivosSQL.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTextDocument>
#include <QToolButton>

#include "platform/Codificacao.h"
#include "platform/Dialogos.h"
#include "platform/PastaPrograma.h"
#include "workspace/Principal.h"
#include "workspace/Servico.h"
#include "workspace/ServicoEditor.h"

namespace {

QString caminhoDe(const QString& arquivo) {
    return arquivo.trimmed().isEmpty() ? platform::arquivoNaPasta(QStringLiteral("ULT.SQL"))
                                       : arquivo;
}

// The encoding each file was last read in, so that saving it again writes the
// bytes it came with (a Windows-1252 file stays Windows-1252).
QHash<QString, platform::Codificacao>& codificacoesLidas() {
    static QHash<QString, platform::Codificacao> lidas;
    return lidas;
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

bool GravarArquivoDoPrograma(QSaveFile& arquivo, const QByteArray& bytes) {
    if (!arquivo.open(QIODevice::WriteOnly)) return false;
    if (naPastaDoPrograma(arquivo.fileName()) &&
        !arquivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        arquivo.cancelWriting();
        return false;
    }
    if (arquivo.write(bytes) != bytes.size()) {
        arquivo.cancelWriting();
        return false;
    }
    return arquivo.commit();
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
    platform::Codificacao lida;
    const QString texto = platform::decodificar(bytes, &lida);
    codificacoesLidas().insert(chaveDe(f.fileName()), lida);
    editor->setPlainText(texto);
    Servico<ServicoEditor>::obter().AplicarCores();
    return true;
}

bool SalvarSQL(const QString& texto, const QString& arquivo) {
    const QString caminho = caminhoDe(arquivo);
    // Renaming over a write-protected file would replace it all the same.
    const QFileInfo info(caminho);
    if (info.exists() && (!info.isFile() || !info.isWritable())) return false;
    QSaveFile f(caminho);
    const auto codificacao =
        codificacoesLidas().value(chaveDe(caminho), platform::Codificacao::Utf8);
    return GravarArquivoDoPrograma(f, platform::codificar(texto, codificacao));
}

void SBAbrirClick(TFPrincipal& janela) {
    const QString arquivo = platform::dialogos().escolherArquivoParaAbrir(janela.Abrir);
    if (!arquivo.isEmpty()) CarregarSQL(janela.RSQL, arquivo);
    janela.AtualizarEstados();
}

void SBSalvarClick(TFPrincipal& janela) {
    const QString arquivo = platform::dialogos().escolherArquivoParaSalvar(janela.Salvar);
    if (!arquivo.isEmpty() && !SalvarSQL(TextoDoEditor(janela.RSQL), arquivo))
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

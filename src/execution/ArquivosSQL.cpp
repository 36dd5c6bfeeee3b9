#include "execution/ArquivosSQL.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextDocument>
#include <QPlainTextEdit>
#include <QToolButton>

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

}  // namespace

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
    editor->setPlainText(QString::fromLocal8Bit(bytes));
    Servico<ServicoEditor>::obter().AplicarCores();
    return true;
}

bool SalvarSQL(const QString& texto, const QString& arquivo) {
    const QString caminho = caminhoDe(arquivo);
    // Renaming over a write-protected file would replace it all the same.
    const QFileInfo info(caminho);
    if (info.exists() && (!info.isFile() || !info.isWritable())) return false;
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly)) return false;
    const QByteArray bytes = texto.toLocal8Bit();
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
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

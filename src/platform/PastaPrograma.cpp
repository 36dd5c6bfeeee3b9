#include "platform/PastaPrograma.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

namespace {

QString& pastaDecidida() {
    static QString pasta;
    return pasta;
}

QString limpa(const QString& pasta) {
    return QDir::cleanPath(QDir(pasta).absolutePath());
}

}  // namespace

QString marcaDeInstalacao(const QString& pastaExecutavel) {
    return QDir::cleanPath(
        QDir(pastaExecutavel).filePath(QStringLiteral(VANDREL_MARCA_INSTALACAO)));
}

bool programaInstalado(const QString& pastaExecutavel) {
    return QFileInfo(marcaDeInstalacao(pastaExecutavel)).isFile();
}

QString escolherPastaPrograma(const QString& pastaExecutavel, const QString& pastaDados) {
    // Root may write to /usr/bin, yet an installed program's settings are the
    // user's, not the system's: only a copy outside an installed prefix (a build
    // folder) keeps them beside itself.
    const QFileInfo executavel(pastaExecutavel);
    if (executavel.isDir() && executavel.isWritable() && !programaInstalado(pastaExecutavel))
        return limpa(pastaExecutavel);
    QDir().mkpath(pastaDados);
    return limpa(pastaDados);
}

QString pastaPrograma() {
    QString& pasta = pastaDecidida();
    if (pasta.isEmpty())
        pasta = escolherPastaPrograma(
            QCoreApplication::applicationDirPath(),
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    return pasta;
}

void definirPastaPrograma(const QString& pasta) {
    pastaDecidida() = pasta.isEmpty() ? QString() : limpa(pasta);
}

QString arquivoNaPasta(const QString& nomeArquivo) {
    return QDir(pastaPrograma()).filePath(nomeArquivo);
}

}  // namespace platform

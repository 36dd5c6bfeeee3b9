/*
 * Runs isql-fb on a database file and cuts what it prints into statements, at whichever terminator
 * the last SET TERM line put in force.
 */
#pragma once
// What isql-fb -x extracts from a database, for comparing two databases'
// definitions as sets of statements.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

// What isql extracts, one entry per statement, blanks folded.
inline QStringList extracao(const QString& arquivo) {
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"),
               {QStringLiteral("-x"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
                QStringLiteral("-user"), QStringLiteral("SYSDBA"), arquivo});
    EXPECT_TRUE(isql.waitForFinished(60000));
    EXPECT_EQ(isql.exitCode(), 0) << isql.readAllStandardError().toStdString();
    const QString texto = QString::fromUtf8(isql.readAllStandardOutput());
    QStringList comandos;
    QString terminador = QStringLiteral(";"), atual;
    static const QRegularExpression brancos(QStringLiteral("\\s+"));
    for (const QString& linha : texto.split(QLatin1Char('\n'))) {
        const QString l = linha.trimmed();
        if (l.isEmpty() && atual.isEmpty()) continue;
        atual += linha + QLatin1Char('\n');
        if (l.startsWith(QLatin1String("SET TERM "))) {
            // "SET TERM " has nine characters, so mid(9, 1) is the new terminator: "SET TERM ^ ;"
            // gives "^" and "SET TERM ; ^" gives ";".
            terminador =
                l.mid(9, 1) == QLatin1String("^") ? QStringLiteral("^") : QStringLiteral(";");
            atual.clear();
            continue;
        }
        // A comment on one line carries no terminator, so it closes an entry by itself; a line
        // that ends otherwise stays in atual and joins the next one.
        if (l.endsWith(terminador) || (l.startsWith(QLatin1String("/*")) && l.endsWith("*/"))) {
            comandos << atual.replace(brancos, QStringLiteral(" ")).trimmed();
            atual.clear();
        }
    }
    return comandos;
}

/*
 * Unpacks the parts of an .xlsx, which is a zip archive, with one unzip run each, and gathers
 * their XML into a LivroXlsx. The workbook part gives the sheet names and their order, the styles
 * part gives a table that cells point into by index, and the sheet parts then fill in the cells.
 * Shared strings are not looked up, so a cell of type "s" has its index as the value. Errors are
 * returned in livro.erro, which callers have to check before trusting the rest.
 */
#include "support/LeitorXlsx.h"

#include <QProcess>
#include <QXmlStreamReader>

namespace testsupport {

namespace {

QByteArray extrair(const QString& caminho, const QString& parte, QString& erro) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), caminho, parte});
    // Waits up to ten minutes. A program that cannot start makes the wait fail, and a part absent
    // from the archive gives a nonzero exit code. On success erro is left as it was, not cleared.
    if (!unzip.waitForFinished(600000) || unzip.exitCode() != 0) {
        erro = QStringLiteral("unzip -p %1 %2 failed: %3")
                   .arg(caminho, parte, QString::fromLocal8Bit(unzip.readAllStandardError()));
        return {};
    }
    return unzip.readAllStandardOutput();
}

struct Estilo {
    QString cor, formato;
};

std::vector<Estilo> lerEstilos(const QByteArray& xml) {
    // Keyed by the id as text. Only formats declared in the file get in, so a cell using a
    // built-in id ends up with an empty formato.
    std::map<QString, QString> formatos;
    std::vector<QString> cores;
    std::vector<Estilo> estilos;
    QXmlStreamReader r(xml);
    // Borders and fills can hold colours too, and cellStyleXfs has xf elements of its own; the
    // flags keep both out, as either would give wrong colours or shift the style indexes.
    bool emFonte = false, emXfs = false;
    while (!r.atEnd()) {
        r.readNext();
        const auto nome = r.name();
        if (r.isStartElement()) {
            if (nome == u"numFmt")
                formatos[r.attributes().value("numFmtId").toString()] =
                    r.attributes().value("formatCode").toString();
            else if (nome == u"font") {
                emFonte = true;
                // Every font adds an entry, even one without a colour, so that the position in
                // cores equals fontId.
                cores.emplace_back();
            } else if (nome == u"color" && emFonte)
                cores.back() = r.attributes().value("rgb").toString();
            else if (nome == u"cellXfs")
                emXfs = true;
            else if (nome == u"xf" && emXfs) {
                // One pass is enough because the format puts number formats and fonts before
                // cellXfs. With two fonts, fontId 1 takes cores[1], while fontId 2 is out of range
                // and gives an empty colour.
                const int fonte = r.attributes().value("fontId").toInt();
                const QString fmt = r.attributes().value("numFmtId").toString();
                estilos.push_back(
                    {fonte < static_cast<int>(cores.size()) ? cores[fonte] : QString(),
                     formatos.count(fmt) ? formatos[fmt] : QString()});
            }
        } else if (r.isEndElement()) {
            if (nome == u"font") emFonte = false;
            if (nome == u"cellXfs") emXfs = false;
        }
    }
    return estilos;
}

}  // namespace

LivroXlsx lerXlsx(const QString& caminho) {
    LivroXlsx livro;
    const QByteArray workbook = extrair(caminho, QStringLiteral("xl/workbook.xml"), livro.erro);
    if (!livro.erro.isEmpty()) return livro;
    const std::vector<Estilo> estilos =
        lerEstilos(extrair(caminho, QStringLiteral("xl/styles.xml"), livro.erro));
    {
        QXmlStreamReader r(workbook);
        while (!r.atEnd()) {
            r.readNext();
            if (!r.isStartElement()) continue;
            if (r.name() == u"sheet")
                livro.planilhas.push_back({r.attributes().value("name").toString(), {}, {}, 0});
            else if (r.name() == u"workbookView")
                livro.ativa = r.attributes().value("activeTab").toInt();
        }
    }
    for (size_t i = 0; i < livro.planilhas.size(); ++i) {
        PlanilhaXlsx& p = livro.planilhas[i];
        // Parts are found by position, not through the workbook's relationships: the first sheet
        // listed must be sheet1.xml, the second sheet2.xml.
        const QByteArray xml =
            extrair(caminho, QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1), livro.erro);
        QXmlStreamReader r(xml);
        QString atual;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement()) {
                const auto nome = r.name();
                if (nome == u"row") {
                    ++p.linhas;
                } else if (nome == u"c") {
                    atual = r.attributes().value("r").toString();
                    CelulaXlsx& c = p.celulas[atual];
                    c.tipo = r.attributes().value("t").toString();
                    if (r.attributes().hasAttribute("s")) {
                        const int s = r.attributes().value("s").toInt();
                        if (s < static_cast<int>(estilos.size())) {
                            c.cor = estilos[s].cor;
                            c.formato = estilos[s].formato;
                        }
                    }
                } else if ((nome == u"v" || nome == u"t") && !atual.isEmpty()) {
                    // Appends because rich text comes in several runs: "A" and "B" in two t
                    // elements give "AB". Text outside a cell is ignored, as atual is empty there.
                    p.celulas[atual].valor += r.readElementText();
                } else if (nome == u"selection") {
                    p.selecao = r.attributes().value("activeCell").toString();
                }
            } else if (r.isEndElement() && r.name() == u"c") {
                atual.clear();
            }
        }
        if (r.hasError()) livro.erro = r.errorString();
    }
    return livro;
}

}  // namespace testsupport

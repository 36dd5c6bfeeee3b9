/*
 * Turns cell-by-cell assignments into an .xlsx file written with libxlsxwriter. Values and colours
 * collect in a buffer that holds one row; naming a cell of another row, or concluding, sends the
 * buffer to the library, so rows have to come in ascending order. adicionarPasta has to run before
 * any cell is set, and concluir ends the workbook, after which adicionarPasta can start the next
 * one. Failures reach the caller as std::runtime_error with a Portuguese message.
 */
#include "platform/AutomacaoPlanilha.h"

#include <xlsxwriter.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/PastaPrograma.h"
#include "platform/Shell.h"

namespace platform {

namespace {

[[noreturn]] void falhar(const QString& texto) {
    throw std::runtime_error(texto.toStdString());
}

// Takes a zero-based column and a one-based row. Letters have no zero digit, hence the c - 1 in
// both steps: column 27 starts as c = 28, gives 'B', then c = 1 gives 'A', so the name is "AB".
QString nomeDaCelula(int coluna, long linha) {
    QString letras;
    for (int c = coluna + 1; c > 0; c = (c - 1) / 26) letras.prepend(QChar(u'A' + (c - 1) % 26));
    return letras + QString::number(linha);
}

// `linha` is the caller's row counted across sheets, so the message names the cell as the export
// did, not its place within the sheet.
void conferir(lxw_error erro, int coluna, long linha) {
    if (erro == LXW_NO_ERROR) return;
    falhar(QStringLiteral("A planilha recusou a célula %1: %2")
               .arg(nomeDaCelula(coluna, linha), QString::fromUtf8(lxw_strerror(erro))));
}

// Integers beyond 2^53 would lose digits as spreadsheet numbers.
constexpr double kMaiorInteiroExato = 9007199254740992.0;
// A cell holds at most this many characters.
constexpr qsizetype kMaiorTexto = 32767;

// Excel's day numbers count from 1899-12-30 for every date from March 1900 on.
const QDate kDiaZero(1899, 12, 30);
// This date is day 61 from kDiaZero, which agrees with Excel because Excel counts a February 29,
// 1900 that never existed.
const QDate kPrimeiroDiaExato(1900, 3, 1);

}  // namespace

// The lower bound of 1 matters because rows are divided by this number to find their sheet.
// Nothing is created on disk until adicionarPasta.
AutomacaoPlanilha::AutomacaoPlanilha(const QString& pasta, long linhasPorPlanilha)
    : pasta_(pasta.isEmpty() ? arquivoNaPasta(QStringLiteral("Planilhas")) : pasta),
      linhasPorPlanilha_(std::clamp(linhasPorPlanilha, 1L, kLinhasPorPlanilha)) {}

AutomacaoPlanilha::~AutomacaoPlanilha() {
    if (!livro_) return;
    // An exception leaving a destructor would terminate the program.
    try {
        concluir();
    } catch (...) {
        // A destructor has no one to tell; concluir() reports to a caller that asks.
    }
}

void AutomacaoPlanilha::exigirPasta() const {
    if (!livro_) falhar(QStringLiteral("Não há pasta de trabalho aberta na planilha."));
}

void AutomacaoPlanilha::adicionarPasta() {
    // The previous workbook is finished first; if that throws, no new one is started.
    if (livro_) concluir();
    if (!QDir().mkpath(pasta_))
        falhar(QStringLiteral("Não foi possível criar a pasta %1.").arg(pasta_));
    // The name is taken by creating the file: the next export never picks it,
    // whether or not the spreadsheet program still has it open.
    for (int n = 1;; ++n) {
        const QString nome = QStringLiteral("Pasta%1").arg(n);
        const QString caminho = QDir(pasta_).filePath(nome + QStringLiteral(".xlsx"));
        if (QFile::exists(caminho)) continue;
        QFile reserva(caminho);
        if (!reserva.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // The name may have been taken between the check and the open, and then the next
            // number is tried. Any other failure would repeat for every number, so it is thrown
            // instead of looping forever.
            if (QFile::exists(caminho)) continue;
            falhar(QStringLiteral("Não foi possível criar a planilha %1: %2")
                       .arg(caminho, reserva.errorString()));
        }
        // What a query returned is the user's business only.
        reserva.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        reserva.close();
        nome_ = nome;
        arquivo_ = caminho;
        break;
    }
    lxw_workbook_options opcoes{};
    // In this mode the library keeps just the current row in memory and cannot return to an
    // earlier one, which is why cells are buffered by row here.
    opcoes.constant_memory = LXW_TRUE;
    const QByteArray caminho = QFile::encodeName(arquivo_);
    livro_ = workbook_new_opt(caminho.constData(), &opcoes);
    // Frees the reserved name again instead of leaving an empty file.
    if (!livro_) QFile::remove(arquivo_);
    if (!livro_) falhar(QStringLiteral("Não foi possível criar a planilha %1.").arg(arquivo_));
    // These pointers belong to the previous workbook, which freed them when it closed, so they
    // must not be reused.
    folhas_.clear();
    formatos_.clear();
    pendentes_.clear();
    linhaPendente_ = ultimaEscrita_ = 0;
    selecaoLinha_ = 1;
    selecaoColuna_ = 0;
    // Makes "Plan1" at once, so that an export without rows still has a sheet.
    folha(0);
}

QString AutomacaoPlanilha::nomePastaAtiva() const {
    exigirPasta();
    return nome_;
}

void AutomacaoPlanilha::ativarJanela(const QString& nome) {
    exigirPasta();
    if (nome != nome_) falhar(QStringLiteral("Não há janela de nome %1.").arg(nome));
}

// Switches nothing: the sheet a cell lands on follows from its row number alone. "Plan1" is the
// one name accepted, even after rows have gone on to "Plan2".
void AutomacaoPlanilha::ativarPlanilha(int pasta, const QString& planilha) {
    exigirPasta();
    if (pasta != 1) falhar(QStringLiteral("Não há a pasta de trabalho %1.").arg(pasta));
    if (planilha != QLatin1String("Plan1"))
        falhar(QStringLiteral("A pasta de trabalho não tem a planilha %1.").arg(planilha));
}

// Reads the letters as a base-26 number: "BC12" gives 2, then 2 * 26 + 3 = 55, so column 54 and
// row 12. The outputs are written only when the whole name is valid. Stopping above 1,000,000
// keeps a long run of letters from overflowing.
void AutomacaoPlanilha::lerCelula(const QString& celula, int& coluna, long& linha) {
    qsizetype i = 0;
    long c = 0;
    for (; i < celula.size() && celula[i].isLetter() && celula[i].unicode() < 128; ++i) {
        c = c * 26 + (celula[i].toUpper().unicode() - u'A' + 1);
        if (c > 1'000'000) break;
    }
    bool ok = i > 0 && i < celula.size();
    const long l = ok ? QStringView(celula).sliced(i).toLong(&ok) : 0;
    // toLong alone would accept a sign or a space, so "A+5" is refused by the digit test. That
    // test comes last because `i` may be past the end when `ok` is false.
    if (!ok || l < 1 || c > 1'000'000 || !celula[i].isDigit())
        falhar(QStringLiteral("%1 não é o nome de uma célula.").arg(celula));
    coluna = static_cast<int>(c - 1);
    linha = l;
}

// Finds or makes the buffered cell, writing out the previous row when the name belongs to another
// one. The reference points into pendentes_, so it holds only until the next call.
AutomacaoPlanilha::Celula& AutomacaoPlanilha::celulaPendente(const QString& celula) {
    exigirPasta();
    int coluna = 0;
    long linha = 0;
    lerCelula(celula, coluna, linha);
    if (linha != linhaPendente_) {
        // The flush has to precede the comparison because it raises ultimaEscrita_. With row 5
        // pending, a cell of row 4 first sends row 5 out and is then refused, while row 7 is
        // accepted.
        escreverPendentes();
        if (linha < ultimaEscrita_)
            falhar(QStringLiteral("A linha %1 já foi escrita na planilha.").arg(linha));
        linhaPendente_ = linha;
    }
    // Cells come left to right.
    if (pendentes_.empty() || pendentes_.back().coluna < coluna) {
        pendentes_.push_back({coluna, {}, -1});
        return pendentes_.back();
    }
    // A cell already buffered is reused, so a colour set after a value joins it instead of making
    // a second entry.
    for (Celula& c : pendentes_)
        if (c.coluna == coluna) return c;
    // The loop needs no end check: the last buffered column is greater than `coluna`, since the
    // smaller and equal cases returned above. Inserting here keeps the columns ascending.
    auto pos = pendentes_.begin();
    while (pos->coluna < coluna) ++pos;
    return *pendentes_.insert(pos, Celula{coluna, {}, -1});
}

void AutomacaoPlanilha::definirValor(const QString& celula, const QVariant& valor) {
    celulaPendente(celula).valor = valor;
}

// The mask keeps the colour from being negative, which would read as the default colour: -1
// becomes 0xFFFFFF.
void AutomacaoPlanilha::definirCorFonte(const QString& celula, int cor) {
    celulaPendente(celula).cor = cor & 0xFFFFFF;
}

// Only remembers the position for concluir, so it may name a row already written and does not
// flush the pending one.
void AutomacaoPlanilha::selecionar(const QString& celula) {
    exigirPasta();
    lerCelula(celula, selecaoColuna_, selecaoLinha_);
}

// Makes every sheet up to `indice`, so a jump over a whole sheet's rows leaves an empty sheet
// between and the numbering unbroken.
lxw_worksheet* AutomacaoPlanilha::folha(int indice) {
    while (static_cast<int>(folhas_.size()) <= indice) {
        const QByteArray nome = "Plan" + QByteArray::number(folhas_.size() + 1);
        lxw_worksheet* f = workbook_add_worksheet(livro_, nome.constData());
        if (!f)
            falhar(QStringLiteral("Não foi possível criar a planilha %1.")
                       .arg(QString::fromLatin1(nome)));
        folhas_.push_back(f);
    }
    return folhas_[static_cast<size_t>(indice)];
}

// Keeps one format per pair of colour and number kind, so the workbook does not gain a format for
// each cell. Null stands for the default format.
lxw_format* AutomacaoPlanilha::formato(int cor, Numero numero) {
    if (cor < 0 && numero == Numero::Nenhum) return nullptr;
    // A pair not seen before is inserted as null, and the reference lets the new format be stored
    // in the map directly.
    lxw_format*& f = formatos_[{cor, static_cast<int>(numero)}];
    if (f) return f;
    f = workbook_add_format(livro_);
    if (cor >= 0) {
        // The application's numbers are blue-green-red; the file's are red-green-blue.
        const lxw_color_t rgb =
            static_cast<lxw_color_t>(((cor & 0xFF) << 16) | (cor & 0xFF00) | ((cor >> 16) & 0xFF));
        // For example, 255 (red) becomes 0xFF0000 and 16711680 (blue) becomes 0x0000FF.
        format_set_font_color(f, rgb);
    }
    switch (numero) {
        case Numero::Data:
            format_set_num_format(f, "dd/mm/yyyy");
            break;
        case Numero::DataHora:
            format_set_num_format(f, "dd/mm/yyyy hh:mm:ss");
            break;
        case Numero::Hora:
            format_set_num_format(f, "hh:mm:ss");
            break;
        case Numero::Nenhum:
            break;
    }
    return f;
}

void AutomacaoPlanilha::escreverPendentes() {
    if (pendentes_.empty()) return;
    const long linha = linhaPendente_;
    // With full-size sheets, row 1,048,576 is the last of sheet 0, and row 1,048,577 gives sheet 1
    // and, below, row 0 of it.
    lxw_worksheet* f = folha(static_cast<int>((linha - 1) / linhasPorPlanilha_));
    const lxw_row_t r = static_cast<lxw_row_t>((linha - 1) % linhasPorPlanilha_);
    std::vector<Celula> celulas;
    // The buffer is emptied and the row marked as written before any cell goes out, so a cell that
    // throws is not tried again by a later flush.
    celulas.swap(pendentes_);
    ultimaEscrita_ = linha;
    for (const Celula& c : celulas) {
        const auto col = static_cast<lxw_col_t>(c.coluna);
        const QVariant& v = c.valor;
        const auto texto = [&](const QString& s) {
            // A coloured cell without text still needs a blank cell to carry its format; without a
            // colour nothing is written.
            if (s.isEmpty()) {
                if (c.cor >= 0)
                    conferir(worksheet_write_blank(f, r, col, formato(c.cor, {})), c.coluna, linha);
                return;
            }
            // A cell holds at most 32,767 characters.
            QString t = s;
            if (t.size() > kMaiorTexto) {
                t.truncate(kMaiorTexto);
                // The cut may fall inside a surrogate pair, and half a pair has no valid UTF-8
                // form.
                if (t.back().isHighSurrogate()) t.chop(1);
            }
            conferir(worksheet_write_string(f, r, col, t.toUtf8().constData(),
                                            formato(c.cor, Numero::Nenhum)),
                     c.coluna, linha);
        };
        const auto numero = [&](double n, Numero tipo) {
            conferir(worksheet_write_number(f, r, col, n, formato(c.cor, tipo)), c.coluna, linha);
        };
        // A date is a count of days with the time as a fraction: 2024-01-01 at 06:00 is 45292.25.
        // An invalid time, as plain dates pass, adds nothing.
        const auto data = [&](const QDate& d, const QTime& t, Numero tipo) {
            const double fracao = t.isValid() ? t.msecsSinceStartOfDay() / 86400000.0 : 0.0;
            if (d >= kPrimeiroDiaExato) return numero(kDiaZero.daysTo(d) + fracao, tipo);
            // The spreadsheet has no dates before 1900, and its own count for
            // the first two months of 1900.
            if (d.year() < 1900) return texto(d.toString(QStringLiteral("dd/MM/yyyy")));
            lxw_datetime dt{d.year(), d.month(),  d.day(),
                            t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
            conferir(worksheet_write_datetime(f, r, col, &dt, formato(c.cor, tipo)), c.coluna,
                     linha);
        };
        // A null variant can still have a type, so it is caught before the switch; otherwise a
        // null integer would be written as 0.
        if (v.isNull() || !v.isValid()) {
            texto(QString());
            continue;
        }
        switch (v.typeId()) {
            case QMetaType::Bool:
                conferir(worksheet_write_boolean(f, r, col, v.toBool(), formato(c.cor, {})),
                         c.coluna, linha);
                break;
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::ULong:
            case QMetaType::LongLong:
            case QMetaType::ULongLong: {
                const double n = v.toDouble();
                if (std::fabs(n) > kMaiorInteiroExato)
                    texto(v.toString());
                else
                    numero(n, Numero::Nenhum);
                break;
            }
            case QMetaType::Float:
            case QMetaType::Double: {
                const double n = v.toDouble();
                // NaN and infinity have no form as a cell's number, so they go as text.
                if (std::isfinite(n))
                    numero(n, Numero::Nenhum);
                else
                    texto(v.toString());
                break;
            }
            case QMetaType::QDate:
                data(v.toDate(), QTime(), Numero::Data);
                break;
            case QMetaType::QDateTime: {
                const QDateTime dt = v.toDateTime();
                data(dt.date(), dt.time(), Numero::DataHora);
                break;
            }
            case QMetaType::QTime: {
                const QTime t = v.toTime();
                // A time alone is the fraction of a day: 18:00 is 0.75.
                numero(t.msecsSinceStartOfDay() / 86400000.0, Numero::Hora);
                break;
            }
            default:
                texto(v.toString());
                break;
        }
    }
}

// Drops the workbook without reporting an error. The member is cleared first, so a later concluir
// or the destructor finds nothing to close.
void AutomacaoPlanilha::fechar() {
    lxw_workbook* livro = livro_;
    livro_ = nullptr;
    if (livro) workbook_close(livro);
}

void AutomacaoPlanilha::concluir() {
    if (!livro_) return;
    try {
        escreverPendentes();
    } catch (...) {
        // Closing is what writes the archive, so the file is removed after it and not before.
        fechar();
        // A workbook that could not be finished leaves no file behind.
        QFile::remove(arquivo_);
        throw;
    }
    const int indice = static_cast<int>((selecaoLinha_ - 1) / linhasPorPlanilha_);
    // A selection on a sheet that no row reached is ignored instead of making that sheet.
    if (indice < static_cast<int>(folhas_.size())) {
        lxw_worksheet* f = folhas_[static_cast<size_t>(indice)];
        const auto r = static_cast<lxw_row_t>((selecaoLinha_ - 1) % linhasPorPlanilha_);
        const auto c = static_cast<lxw_col_t>(selecaoColuna_);
        worksheet_set_selection(f, r, c, r, c);
        worksheet_activate(f);
    }
    lxw_workbook* livro = livro_;
    // Cleared before the result is known: workbook_close frees the workbook even when it fails, so
    // it must not be closed again.
    livro_ = nullptr;
    const lxw_error erro = workbook_close(livro);
    // A full disk may let the archive close with nothing written.
    if (erro != LXW_NO_ERROR || QFileInfo(arquivo_).size() == 0) QFile::remove(arquivo_);
    if (erro != LXW_NO_ERROR)
        falhar(QStringLiteral("Não foi possível gravar a planilha %1: %2")
                   .arg(arquivo_, QString::fromUtf8(lxw_strerror(erro))));
    // With no error from the library, this catches the empty file removed above.
    if (!QFileInfo::exists(arquivo_))
        falhar(QStringLiteral("Não foi possível gravar a planilha %1.").arg(arquivo_));
    // The file stays on disk when nothing opens it, and the message tells the user where it is.
    if (visivel_ && !abrirArquivo(arquivo_))
        falhar(QStringLiteral("A planilha foi gravada em %1, mas nenhum programa a abriu.")
                   .arg(QDir::toNativeSeparators(arquivo_)));
}

}  // namespace platform

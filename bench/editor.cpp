// The SQL editor's hot paths: the lexer on a 2 MB script against a pass that
// only counts its line breaks; the trigger key after one edit in the middle of
// that script in the real main window, coloured against "Validar Palavras"
// unticked; a 5 MB line with no blank pasted and typed after; Space after
// 5 MB of the script pasted, to its shown lines coloured; and the undo
// ring's memory over 10,000 keys and 10,000 undos on a 1 MB text, with every
// restored text checked against a ring of full copies.
//
//   editor [--runs K]
// Without a DISPLAY the window benchmark starts an Xvfb display of its own.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextEdit>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "editor/Colorir.h"
#include "editor/CtrlZ.h"
#include "editor/Editor.h"
#include "editor/Lexico.h"
#include "editor/Reservadas.h"
#include "ib/Database.h"
#include "platform/PastaPrograma.h"
#include "programa/Subsistemas.h"
#include "workspace/Global.h"
#include "workspace/Principal.h"
#include "workspace/splash.h"

extern char** environ;

namespace {

// ---------------------------------------------------------------------------
// The script

QStringList nomesDeTabelas() {
    QStringList nomes;
    for (int i = 0; i < 10000; ++i)
        nomes << QStringLiteral("TAB_%1_DADOS").arg(i, 5, 10, QLatin1Char('0'));
    return nomes;
}

// About 60,000 lines and 2 MB: statements over the tables, numbers, strings,
// line comments and comments over several lines.
QString script(const QStringList& tabelas, qsizetype alvo) {
    QString s;
    s.reserve(alvo + 200);
    QRandomGenerator rng(7);
    int n = 0;
    while (s.size() < alvo) {
        const QString& t = tabelas[int(rng.bounded(tabelas.size()))];
        switch (n++ % 8) {
            case 0:
                s += QStringLiteral("SELECT NOME, VALOR FROM ") + t + QStringLiteral("\n");
                break;
            case 1:
                s += QStringLiteral("WHERE CODIGO = %1 AND PRECO > %2.50\n")
                         .arg(rng.bounded(100000))
                         .arg(rng.bounded(1000));
                break;
            case 2:
                s += QStringLiteral("  AND DESCRICAO LIKE 'texto %1' -- nota\n").arg(n);
                break;
            case 3:
                s += QStringLiteral("/* comentario de\n   duas linhas */\n");
                break;
            case 4:
                s += QStringLiteral("UPDATE ") + t + QStringLiteral(" SET QTD = QTD + 1;\n");
                break;
            case 5:
                s += QStringLiteral("INSERT INTO ") + t +
                     QStringLiteral(" VALUES (1, \"x\", .5);\n");
                break;
            case 6:
                s += QStringLiteral("ORDER BY 1, 2 DESC;\n");
                break;
            default:
                s += QStringLiteral("\n");
                break;
        }
    }
    return s;
}

// ---------------------------------------------------------------------------
// The lexer alone

long lexar(const Lexico& lexico, const QString& texto, std::vector<Trecho>& trechos) {
    long total = 0;
    Lexico::Estado estado = Lexico::Normal;
    const QChar* p = texto.constData();
    const qsizetype n = texto.size();
    qsizetype inicio = 0;
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && p[i].unicode() != '\n') continue;
        trechos.clear();
        estado = lexico.linha(p + inicio, i - inicio, estado, trechos);
        total += static_cast<long>(trechos.size());
        inicio = i + 1;
    }
    return total;
}

long contarQuebras(const QString& texto) {
    long linhas = 0;
    for (QChar c : texto) linhas += c.unicode() == '\n';
    return linhas;
}

bench::Result medirLexico(const QString& texto, const QStringList& tabelas, int runs) {
    const Lexico lexico(ListaReservadas(), tabelas);
    std::vector<Trecho> trechos;
    long runsOut = 0, linhas = 0;
    const auto nosso = [&] {
        const double t0 = bench::now();
        runsOut = lexar(lexico, texto, trechos);
        return bench::now() - t0;
    };
    const auto base = [&] {
        const double t0 = bench::now();
        linhas = contarQuebras(texto);
        return bench::now() - t0;
    };
    nosso();  // warm-up
    base();
    const bench::Pairs p = bench::runPairs(runs, nosso, base);
    const double m = bench::median(p.ours);
    const double melhor = *std::min_element(p.ours.begin(), p.ours.end());
    bench::info(
        "lexer: %ld lines, %ld runs, %.1f MB; %.0f million characters per second (median run), "
        "%.0f (fastest run)",
        linhas + 1, runsOut, texto.size() * 2 / 1048576.0, texto.size() / m / 1e6,
        texto.size() / melhor / 1e6);
    bench::Result r = bench::paired("lexer_2mb", p.ours, p.base);
    char campos[96];
    std::snprintf(campos, sizeof campos, "mchars_per_s=%.0f best=%.0f", texto.size() / m / 1e6,
                  texto.size() / melhor / 1e6);
    r.extra = campos;
    return r;
}

// ---------------------------------------------------------------------------
// The trigger key in the real window

void tecla(QWidget* w, int k, const QString& texto = QString()) {
    QKeyEvent p(QEvent::KeyPress, k, Qt::NoModifier, texto);
    QApplication::sendEvent(w, &p);
    QKeyEvent r(QEvent::KeyRelease, k, Qt::NoModifier, texto);
    QApplication::sendEvent(w, &r);
    QCoreApplication::processEvents();
}

void terminarPasse(QWidget* e) {
    while (ColorirPendente(e)) QCoreApplication::processEvents();
}

double p95(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(0.95 * double(v.size())))];
}

// 50 rounds of: one letter typed in the middle of a line near the middle, then
// Space, timed from its press to the end of its release.
template <typename Editor>
std::vector<double> espacoAposEdicao(Editor* e, int linhas) {
    std::vector<double> tempos;
    for (int i = 0; i < 50; ++i) {
        QTextCursor c(e->document()->findBlockByNumber(linhas / 2 + i * 7));
        c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 3);
        e->setTextCursor(c);
        tecla(e, Qt::Key_X, QStringLiteral("x"));
        const double t0 = bench::now();
        tecla(e, Qt::Key_Space, QStringLiteral(" "));
        tempos.push_back(bench::now() - t0);
    }
    return tempos;
}

// Pairs of 50 rounds with "Validar Palavras" ticked and 50 with it unticked, the
// p95 of each; `todas` gets every key timed with colouring. Unticking it takes
// the colours off; ticking it again, the next trigger key colours the whole
// text anew: that key and its pass come before the keys are timed.
bench::Pairs teclasEmPares(QCheckBox* validar, QPlainTextEdit* e, int linhas, int pares,
                           std::vector<double>& todas) {
    return bench::runPairs(
        pares,
        [&] {
            if (!validar->isChecked()) {
                validar->setChecked(true);
                tecla(e, Qt::Key_Space, QStringLiteral(" "));
                terminarPasse(e);
            }
            const std::vector<double> t = espacoAposEdicao(e, linhas);
            todas.insert(todas.end(), t.begin(), t.end());
            return p95(t);
        },
        [&] {
            validar->setChecked(false);
            QCoreApplication::processEvents();
            return p95(espacoAposEdicao(e, linhas));
        });
}

// One 5 MB line with no blank pasted into an empty editor with Ctrl+V, then one
// letter typed after it, against the same paste into a bare editor that wraps
// the same way.
bench::Result medirLinhaLonga(TFPrincipal& janela) {
    const QString linha =
        QStringLiteral("SELECT '") + QString(5 * 1024 * 1024, QLatin1Char('x')) + QLatin1Char('\'');
    double colagem = 0;
    auto colar = [&linha, &colagem](QPlainTextEdit* e, bool digitar) {
        e->setPlainText(QString());
        e->setFocus();
        QCoreApplication::processEvents();
        QApplication::clipboard()->setText(linha);
        const double t0 = bench::now();
        QKeyEvent p(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QApplication::sendEvent(e, &p);
        QKeyEvent r(QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier);
        QApplication::sendEvent(e, &r);
        QCoreApplication::processEvents();
        colagem = bench::now() - t0;
        if (digitar) tecla(e, Qt::Key_A, QStringLiteral("a"));
        const double t = bench::now() - t0;
        if (!e->document()->toRawText().startsWith(linha))
            throw std::runtime_error("the long line did not arrive whole");
        return t;
    };
    const double ours = colar(janela.RSQL, true);
    const double soColagem = colagem;
    const double letra = [&] {
        const double t0 = bench::now();
        tecla(janela.RSQL, Qt::Key_B, QStringLiteral("b"));
        return bench::now() - t0;
    }();
    bench::info(
        "long line: %d displayed lines, caret %s %s; the paste took %.3f s, the letter after it "
        "%.3f s, a second letter %.3f s",
        janela.LBLinhas->count(), qPrintable(janela.painel(2)), qPrintable(janela.painel(3)),
        soColagem, ours - soColagem, letra);
    QPlainTextEdit plano;
    plano.setWordWrapMode(janela.RSQL->wordWrapMode());
    plano.setFont(janela.RSQL->font());
    plano.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    plano.resize(janela.RSQL->size());
    plano.show();
    const double base = colar(&plano, false);
    janela.RSQL->setPlainText(QString());
    QCoreApplication::processEvents();
    return {"long_line_5mb", ours, base};
}

// 5 MB of the script pasted with Ctrl+V into an empty editor, the caret and the
// view at its end, then Space: timed from its press to the end of its release,
// by when the shown lines must be drawn; against the same with "Validar
// Palavras" unticked. The rest of the pass then runs in idle slices, each
// timed as the event loop hands it out.
bench::Result medirColagem(TFPrincipal& janela, const QString& texto) {
    QPlainTextEdit* e = janela.RSQL;
    auto colarEEspaco = [&](bool validar) {
        janela.CBValidar->setChecked(validar);
        e->setPlainText(QString());
        e->setFocus();
        QCoreApplication::processEvents();
        QApplication::clipboard()->setText(texto);
        QKeyEvent p(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QApplication::sendEvent(e, &p);
        QKeyEvent r(QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier);
        QApplication::sendEvent(e, &r);
        QCoreApplication::processEvents();
        if (e->document()->characterCount() - 1 != texto.size())
            throw std::runtime_error("the pasted script did not arrive whole");
        // A key that does not colour first: the undo ring takes its snapshot of
        // the pasted text there, not in the Space timed here.
        tecla(e, Qt::Key_End);
        const double t0 = bench::now();
        QKeyEvent ep(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(e, &ep);
        QKeyEvent er(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(e, &er);
        return bench::now() - t0;
    };
    const double ours = colarEEspaco(true);
    // The caret's line is shown.
    const QTextBlock ultimo = e->document()->lastBlock();
    if (ultimo.layout()->formats().isEmpty())
        throw std::runtime_error("the shown lines were not coloured at the key");
    const bool pendente = ColorirPendente(e);
    double maior = 0;
    int fatias = 0;
    const double t0 = bench::now();
    while (ColorirPendente(e)) {
        const double t = bench::now();
        QCoreApplication::processEvents();
        maior = std::max(maior, bench::now() - t);
        ++fatias;
    }
    const double todas = bench::now() - t0;
    if (e->document()->firstBlock().layout()->formats().isEmpty())
        throw std::runtime_error("the idle slices did not colour the top of the script");
    bench::info(
        "paste 5 MB (%d lines), Space at its end: shown lines drawn in %.4f s (rest %s); the rest "
        "in %d turns of the event loop, the longest %.4f s, all drawn %.2f s after the key",
        e->document()->blockCount(), ours, pendente ? "left to idle time" : "drawn too", fatias,
        maior, ours + todas);
    const double base = colarEEspaco(false);
    janela.CBValidar->setChecked(true);
    bench::info("paste 5 MB: Space with colouring %.4f s, unticked %.4f s (goal: <= 0.05)", ours,
                base);
    e->setPlainText(QString());
    QCoreApplication::processEvents();
    return {"colour_after_paste_5mb", ours, base};
}

bench::Result medirTecla(const QString& texto, const QStringList& tabelas, int runs,
                         std::vector<bench::Result>& resultados) {
    const QString banco = bench::workDir() + QStringLiteral("/editor.fdb");
    QFile::remove(banco);
    ib::Database::createDatabase(QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA'").arg(banco));
    TFsplash::duracaoMs() = 0;
    platform::definirPastaPrograma(bench::workDir());
    // The whole workbench, as the program has it: connecting loads the tree and
    // the last SQL.
    InstalarSubsistemas();
    TFPrincipal janela;
    janela.show();
    QCoreApplication::processEvents();
    janela.EDBanco->setText(banco);
    janela.EDUsuario->setText(QStringLiteral("SYSDBA"));
    janela.EDSenha->setText(QStringLiteral("masterkey"));
    janela.SBCClick();
    if (!janela.IBBanco.connected()) throw std::runtime_error("the window did not connect");
    NomesTabelas() = tabelas;
    const int linhas = static_cast<int>(texto.count(QLatin1Char('\n'))) + 1;
    double t0 = bench::now();
    janela.RSQL->setPlainText(texto);
    QCoreApplication::processEvents();
    bench::info("window: %d lines loaded in %.2f s (line numbers %d)", linhas, bench::now() - t0,
                janela.LBLinhas->count());
    t0 = bench::now();
    tecla(janela.RSQL, Qt::Key_Space, QStringLiteral(" "));
    const double chave = bench::now() - t0;
    // The rest of the first pass runs when the program is idle; the keys below
    // are timed on a script coloured whole.
    terminarPasse(janela.RSQL);
    bench::info("window: the first pass over the whole script took %.2f s (%.3f s in the key)",
                bench::now() - t0, chave);
    std::vector<double> todas;
    const bench::Pairs teclas = teclasEmPares(janela.CBValidar, janela.RSQL, linhas, runs, todas);
    janela.CBValidar->setChecked(true);

    // The same pass on a plain-text editor, as a builder's editor may be.
    QPlainTextEdit plano;
    plano.resize(janela.RSQL->size());
    plano.show();
    plano.setPlainText(texto);
    struct Filtro : QObject {
        bool eventFilter(QObject* alvo, QEvent* e) override {
            if (e->type() == QEvent::KeyRelease) ColorirEditor(static_cast<QWidget*>(alvo));
            return false;
        }
    } filtro;
    plano.installEventFilter(&filtro);
    tecla(&plano, Qt::Key_Space, QStringLiteral(" "));
    terminarPasse(&plano);
    std::vector<double> todasPlano;
    const bench::Pairs teclasPlano = teclasEmPares(janela.CBValidar, &plano, linhas, 1, todasPlano);
    janela.CBValidar->setChecked(true);
    bench::info("plain-text editor, same script: key with colouring p95 %.4f s, without %.4f s",
                teclasPlano.ours[0], teclasPlano.base[0]);
    bench::Result tecla = bench::paired("colour_key_2mb", teclas.ours, teclas.base);
    bench::info(
        "main window: key with colouring p95 %.4f s (median of %d rounds; %.4f s over all %zu "
        "keys), without %.4f s (goal: <= 0.008)",
        tecla.ours, runs, p95(todas), todas.size(), tecla.base);
    char campos[64];
    std::snprintf(campos, sizeof campos, "p95_all_keys=%.4f", p95(todas));
    tecla.extra = campos;
    resultados.push_back(medirLinhaLonga(janela));
    resultados.push_back(medirColagem(janela, script(tabelas, 5 * 1024 * 1024)));
    janela.IBBanco.close();
    return tecla;
}

// ---------------------------------------------------------------------------
// The undo ring, in a process of its own

struct Anel {
    double peakMb = 0, textMb = 0, editsMb = 0;
    long diferentes = 0;
};

// 10,000 keys of the four kinds, each after a snapshot, then 10,000 undos.
// With `conferir`, every restored text is compared with a ring of full copies.
// Without `comAnel` the same keys run with no ring at all: what the editor
// itself grows by.
Anel rodarAnel(qsizetype caracteres, bool conferir, bool comAnel) {
    QPlainTextEdit e;
    e.resize(800, 600);
    QString texto;
    texto.reserve(caracteres + 100);
    while (texto.size() < caracteres)
        texto +=
            QStringLiteral("SELECT NOME, VALOR FROM CLIENTES WHERE CODIGO = 12345 AND X > 0;\n");
    texto.truncate(caracteres);
    e.setPlainText(texto);
    texto.clear();
    texto.squeeze();
    QCoreApplication::processEvents();
    Anel a;
    a.textMb = caracteres * 2 / 1048576.0;
    std::vector<QString> copias;
    const long antes = bench::vmRssKb();
    bench::resetPeakRss();
    TCtrlZ anel(&e);
    QRandomGenerator rng(11);
    long editados = 0;
    for (int i = 0; i < TCtrlZ::kSlots; ++i) {
        if (conferir) copias.push_back(e.document()->toRawText());
        if (comAnel) anel.Guardar();
        const int r = int(rng.bounded(100));
        if (r < 65) {
            tecla(&e, Qt::Key_A + int(rng.bounded(26)), QString(QChar(u'A' + rng.bounded(26))));
            editados += 1;
        } else if (r < 75) {
            tecla(&e, Qt::Key_Backspace, QStringLiteral("\b"));
            editados += 1;
        } else if (r < 85) {
            tecla(&e, Qt::Key_Return, QStringLiteral("\r"));
            editados += 1;
        } else {
            const int caret[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};
            tecla(&e, caret[rng.bounded(4)]);
        }
    }
    for (int i = TCtrlZ::kSlots - 1; comAnel && i >= 0; --i) {
        anel.Desfazer();
        if (conferir && e.document()->toRawText() != copias[size_t(i)]) ++a.diferentes;
    }
    a.peakMb = (bench::vmHwmKb() - antes) / 1024.0;
    // Each key changed one character: the old and the new side of it.
    a.editsMb = editados * 2 / 1048576.0;
    return a;
}

int filhoAnel(const std::string& modo) {
    const bool conferir = modo == "--undo-check";
    const Anel a = rodarAnel(conferir ? 10 * 1024 : 1024 * 1024, conferir, modo != "--undo-base");
    std::printf("anel %.3f %.3f %.6f %ld\n", a.peakMb, a.textMb, a.editsMb, a.diferentes);
    return 0;
}

Anel medirAnel(const char* modo) {
    const std::string out = bench::runSelf({modo});
    Anel a;
    const char* linha = std::strstr(out.c_str(), "anel ");
    if (!linha || std::sscanf(linha, "anel %lf %lf %lf %ld", &a.peakMb, &a.textMb, &a.editsMb,
                              &a.diferentes) != 4)
        throw std::runtime_error("the undo child gave no figures: " + out);
    return a;
}

// ---------------------------------------------------------------------------
// A display of our own when there is none

struct Tela {
    pid_t pid = 0;
    ~Tela() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    void iniciar() {
        if (!qEnvironmentVariableIsEmpty("DISPLAY")) return;
        const int numero = 90 + int(getpid() % 100);
        const std::string nome = ":" + std::to_string(numero);
        std::vector<std::string> args{"Xvfb",         nome,        "-screen", "0",
                                      "1600x1000x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid, "Xvfb", nullptr, nullptr, argv.data(), environ) != 0)
            throw std::runtime_error("cannot start Xvfb");
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(numero);
        for (int i = 0; i < 100 && access(socket.c_str(), F_OK) != 0; ++i) QThread::msleep(50);
        qputenv("DISPLAY", nome.c_str());
        bench::info("display: Xvfb on %s (pid %d)", nome.c_str(), int(pid));
    }
};

}  // namespace

int main(int argc, char** argv) {
    try {
        const bench::Options opt = bench::parseOptions(argc, argv);
        const bool filho = opt.rest.size() == 1 && opt.rest[0].rfind("--undo-", 0) == 0;
        Tela tela;
        if (!filho) tela.iniciar();
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", filho ? "offscreen" : "xcb");
        QApplication app(argc, argv);
        if (filho) return filhoAnel(opt.rest[0]);
        if (!opt.rest.empty()) {
            std::fprintf(stderr, "usage: editor [--runs K]\n");
            return 2;
        }
        MontarReservadas();
        const QStringList tabelas = nomesDeTabelas();
        const QString texto = script(tabelas, 2 * 1024 * 1024);
        std::vector<bench::Result> resultados;
        resultados.push_back(medirLexico(texto, tabelas, opt.runs));
        std::vector<bench::Result> longa;
        resultados.push_back(medirTecla(texto, tabelas, opt.runs, longa));
        resultados.insert(resultados.end(), longa.begin(), longa.end());
        const Anel conferido = medirAnel("--undo-check");
        bench::info("undo ring, 10 KB variant: %ld of 10000 restored texts differ from full copies",
                    conferido.diferentes);
        const Anel anel = medirAnel("--undo-child");
        const Anel semAnel = medirAnel("--undo-base");
        const double peak = anel.peakMb - semAnel.peakMb;
        const double razao = peak / (3 * anel.textMb + 2 * anel.editsMb + 1);
        bench::info(
            "undo ring: 1 Mi characters (text_mb counts them as held, 2 bytes each); the resident "
            "peak grew %.2f MB with the ring (keys and undos), %.2f MB for the same keys with no "
            "ring; peak_mb is the difference",
            anel.peakMb, semAnel.peakMb);
        for (const bench::Result& r : resultados) bench::printResult(r);
        std::printf("undo_ring_1mb: peak_mb=%.2f text_mb=%.2f edits_mb=%.3f ratio=%.3f\n", peak,
                    anel.textMb, anel.editsMb, razao);
        return conferido.diferentes == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "editor: FAILED: %s\n", e.what());
        return 1;
    }
}

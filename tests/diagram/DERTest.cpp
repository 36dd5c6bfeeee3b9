// The diagram window on EMPLOYEE, on an empty database and on a database of a
// thousand tables: its boxes, the lines its painting draws (read through the
// drawing routine, not from pixels), the search and the menu command.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <set>
#include <tuple>

#include "diagram/DER.h"
#include "ib/Query.h"
#include "platform/DialogosRoteirizados.h"
#include "platform/PastaPrograma.h"
#include "programa/Subsistemas.h"
#include "support/TestDatabases.h"
#include "workspace/Aguarde.h"
#include "workspace/Principal.h"
#include "workspace/Trabalho.h"
#include "workspace/splash.h"

using platform::TipoCaixa;

namespace {

struct Segmento {
    QPoint inicio, fim;
    bool operator==(const Segmento&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Segmento& s) {
    return os << "(" << s.inicio.x() << "," << s.inicio.y() << ")->(" << s.fim.x() << ","
              << s.fim.y() << ")";
}

// What painting `area` of the diagram draws.
std::vector<Segmento> desenhado(const TFDER& der, const QRect& area) {
    std::vector<Segmento> l;
    der.Image1->desenhar(area, [&](const QLine& s) { l.push_back({s.p1(), s.p2()}); });
    return l;
}

std::string texto(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + "," + std::to_string(r.width()) +
           "," + std::to_string(r.height());
}

// The whole picture as text, one thing a line: the caption, the surface's size,
// each box (title, geometry of its three parts, its columns and triggers) in
// the order made, and each line segment in the order drawn.
QString retrato(const TFDER& der) {
    std::string s = "caption " + der.windowTitle().toStdString() + "\n";
    s += "surface " + std::to_string(der.Image1->width()) + "x" +
         std::to_string(der.Image1->height()) + "\n";
    for (const TFDER::Caixa& c : der.caixas()) {
        s += "box " + c.titulo->text().toStdString() + " " + texto(c.titulo->geometry()) + " " +
             texto(c.campos->geometry()) + " " + texto(c.triggers->geometry()) + "\n";
        for (int k = 0; k < c.campos->count(); ++k)
            s += " c " + c.campos->item(k)->text().toStdString() + "\n";
        for (int k = 0; k < c.triggers->count(); ++k)
            s += " t " + c.triggers->item(k)->text().toStdString() + "\n";
    }
    for (const QLine& l : der.Image1->linhas())
        s += "line " + std::to_string(l.x1()) + "," + std::to_string(l.y1()) + " " +
             std::to_string(l.x2()) + "," + std::to_string(l.y2()) + "\n";
    return QString::fromStdString(s);
}

// The picture the program drew of the same catalogue when it asked the
// catalogue table by table, kept in tests/diagram/fixtures.
QString retratoGuardado(const char* nome) {
    QFile f(QStringLiteral(VANDREL_SOURCE_DIR "/tests/diagram/fixtures/") + QLatin1String(nome));
    if (!f.open(QIODevice::ReadOnly)) ADD_FAILURE() << "no fixture " << nome;
    return QString::fromUtf8(f.readAll());
}

::testing::AssertionResult mesmoRetrato(const QString& esperado, const QString& visto) {
    if (esperado == visto) return ::testing::AssertionSuccess();
    const QStringList a = esperado.split('\n'), b = visto.split('\n');
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
        if (a.value(i) != b.value(i))
            return ::testing::AssertionFailure()
                   << "line " << i + 1 << ": expected \"" << a.value(i).toStdString()
                   << "\", drawn \"" << b.value(i).toStdString() << "\" (" << a.size() << " and "
                   << b.size() << " lines)";
    return ::testing::AssertionFailure();
}

// Where the rules put the box of the n-th table (from 0): its columns list's top middle.
QPoint ancoraEsperada(int n) {
    return {TFDER::kColunas[n % 4] + 121 / 2, (n / 4) * 250 + 37};
}

// A database of `tabelas` tables T0000... with a primary key each; every table
// refers to the next one, and every other one also to the one at half its number.
void criarBancoGrande(const testsupport::TempDatabase& banco, int tabelas) {
    ib::Database db;
    banco.open(db);
    const auto bloco = [&](const QString& corpo) {
        ib::Transaction t(&db);
        ib::Query q(&db, &t);
        q.setParamCheck(false);
        q.setSql(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO "
                                "BEGIN %2 I = I + 1; END END")
                     .arg(tabelas)
                     .arg(corpo));
        q.execSql();
        t.commit();
    };
    bloco(
        QStringLiteral("EXECUTE STATEMENT 'CREATE TABLE T' || LPAD(I, 4, '0') || ' (ID "
                       "INTEGER NOT NULL PRIMARY KEY, A INTEGER, B INTEGER)';"));
    bloco(
        QStringLiteral(
            "EXECUTE STATEMENT 'ALTER TABLE T' || LPAD(I, 4, '0') || ' ADD CONSTRAINT FA' || "
            "LPAD(I, 4, '0') || ' FOREIGN KEY (A) REFERENCES T' || LPAD(MOD(I + 1, %1), 4, '0'); "
            "IF (MOD(I, 2) = 0) THEN EXECUTE STATEMENT 'ALTER TABLE T' || LPAD(I, 4, '0') || ' ADD "
            "CONSTRAINT FB' || LPAD(I, 4, '0') || ' FOREIGN KEY (B) REFERENCES T' || LPAD(I / 2, "
            "4, "
            "'0');")
            .arg(tabelas));
    // Every third table has a trigger.
    bloco(
        QStringLiteral("IF (MOD(I, 3) = 0) THEN EXECUTE STATEMENT 'CREATE TRIGGER BI_T' || LPAD(I, "
                       "4, '0') || ' FOR T' || LPAD(I, 4, '0') || ' BEFORE INSERT AS BEGIN NEW.B = "
                       "NEW.A; END';"));
    db.close();
}

class DERTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InstalarSubsistemas(); }
    void SetUp() override {
        TFsplash::duracaoMs() = 0;
        platform::definirPastaPrograma(pasta.path());
    }
    void TearDown() override {
        der.reset();
        if (janela) {
            if (janela->IBBanco.connected()) roteiro->responderSim();
            janela->close();
            janela.reset();
        }
        platform::definirPastaPrograma(QString());
    }

    void conectar(const QString& banco) {
        janela = std::make_unique<TFPrincipal>();
        janela->show();
        QCoreApplication::processEvents();
        janela->EDBanco->setText(banco);
        janela->EDUsuario->setText("SYSDBA");
        janela->EDSenha->setText("masterkey");
        QTest::keyClick(janela->RSQL, Qt::Key_F2);
        ASSERT_TRUE(janela->IBBanco.connected()) << roteiro->relatorio().toStdString();
    }

    // The window as the menu makes it, built, without its modal loop.
    void abrirDiagrama() {
        der = std::make_unique<TFDER>(janela.get());
        der->show();
        der->FormActivate();
    }

    // Rows of a query on the main connection, columns joined by "|".
    QStringList linhas(const QString& sql) {
        ib::Transaction t(&janela->IBBanco);
        ib::Query q(&janela->IBBanco, &t);
        q.setSql(sql);
        q.open();
        QStringList l;
        for (; !q.eof(); q.next()) {
            QStringList c;
            for (int i = 0; i < q.fieldCount(); ++i) c << q.asString(i).trimmed();
            l << c.join('|');
        }
        t.commit();
        return l;
    }

    testsupport::TempFolder pasta;
    platform::RoteiroDeDialogos roteiro;
    std::unique_ptr<TFPrincipal> janela;
    std::unique_ptr<TFDER> der;
};

TEST_F(DERTest, EmployeeBoxesStandFourToARowWithTheirColumnsAndTriggers) {
    conectar(testsupport::copyOfEmployee(pasta));
    abrirDiagrama();
    const QStringList tabelas = linhas(
        "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$VIEW_SOURCE IS NULL AND "
        "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1");
    ASSERT_EQ(tabelas.size(), 10);
    EXPECT_EQ(der->windowTitle(), "DER    10 Tabela(s) ");
    EXPECT_EQ(AguardeAtual(), nullptr);
    ASSERT_EQ(der->caixas().size(), 10u);

    // The first five boxes: four across, the fifth on the next row.
    const int esquerdas[5] = {0, 295, 590, 885, 0};
    const int bases[5] = {0, 0, 0, 0, 250};
    const int alturaEdit = QLineEdit().sizeHint().height();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const TFDER::Caixa& c = der->caixas()[static_cast<size_t>(i)];
        EXPECT_EQ(c.titulo->geometry(), QRect(esquerdas[i], bases[i] + 16, 121, alturaEdit));
        EXPECT_EQ(c.campos->geometry(), QRect(esquerdas[i], bases[i] + 37, 121, 116));
        EXPECT_EQ(c.triggers->geometry(), QRect(esquerdas[i], bases[i] + 153, 121, 41));
    }
    EXPECT_EQ(der->caixas()[4].titulo->y(), 266);
    EXPECT_EQ(der->caixas()[4].campos->y(), 287);
    EXPECT_EQ(der->caixas()[4].triggers->y(), 403);

    // Every box: its title, then its columns, then its triggers, in that order of creation.
    const QObjectList filhos = der->Image1->children();
    int posicao = 0;
    for (int i = 0; i < tabelas.size(); ++i) {
        SCOPED_TRACE(tabelas[i].toStdString());
        const TFDER::Caixa& c = der->caixas()[static_cast<size_t>(i)];
        EXPECT_EQ(c.titulo->text(), tabelas[i]);
        EXPECT_TRUE(c.titulo->isReadOnly());
        EXPECT_EQ(filhos.indexOf(c.titulo), posicao);
        EXPECT_EQ(filhos.indexOf(c.campos), posicao + 1);
        EXPECT_EQ(filhos.indexOf(c.triggers), posicao + 2);
        posicao += 3;
        for (QWidget* w : {static_cast<QWidget*>(c.titulo), static_cast<QWidget*>(c.campos),
                           static_cast<QWidget*>(c.triggers)}) {
            EXPECT_EQ(w->font().family(), "Courier New");
            EXPECT_EQ(w->font().pointSize(), 8);
            EXPECT_TRUE(w->isVisible());
        }
        QStringList campos, triggers;
        for (int k = 0; k < c.campos->count(); ++k) campos << c.campos->item(k)->text();
        for (int k = 0; k < c.triggers->count(); ++k) triggers << c.triggers->item(k)->text();
        EXPECT_EQ(campos, linhas("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE "
                                 "RDB$RELATION_NAME = '" +
                                 tabelas[i] + "' ORDER BY RDB$FIELD_ID"));
        EXPECT_EQ(triggers,
                  linhas("SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS WHERE "
                         "RDB$RELATION_NAME = '" +
                         tabelas[i] + "' AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"));
    }
    const TFDER::Caixa& employee = der->caixas()[static_cast<size_t>(tabelas.indexOf("EMPLOYEE"))];
    EXPECT_EQ(employee.triggers->count(), 2);  // SAVE_SALARY_CHANGE, SET_EMP_NO
    EXPECT_EQ(employee.campos->item(0)->text(), "EMP_NO");
    EXPECT_GE(der->Image1->width(), 885 + 121);
    EXPECT_GE(der->Image1->height(), 2 * 250 + 153 + 41);
    EXPECT_TRUE(mesmoRetrato(retratoGuardado("employee.txt"), retrato(*der)));
}

TEST_F(DERTest, EmployeeLinesJoinEveryForeignKeyToTheTableItRefersTo) {
    conectar(testsupport::copyOfEmployee(pasta));
    abrirDiagrama();
    QStringList tabelas;
    for (const auto& c : der->caixas()) tabelas << c.titulo->text();
    // Each foreign key, by table and index name: the order the lines are drawn in.
    const QStringList chaves = linhas(
        "SELECT I.RDB$RELATION_NAME, R.RDB$RELATION_NAME FROM RDB$INDICES I JOIN RDB$INDICES R "
        "ON R.RDB$INDEX_NAME = I.RDB$FOREIGN_KEY JOIN RDB$RELATIONS T ON T.RDB$RELATION_NAME = "
        "I.RDB$RELATION_NAME WHERE COALESCE(T.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY "
        "I.RDB$RELATION_NAME, I.RDB$INDEX_NAME");
    ASSERT_GE(chaves.size(), 8);
    std::vector<Segmento> esperado;
    QString anterior;
    int deslocamento = 0;
    for (const QString& chave : chaves) {
        const QString de = chave.section('|', 0, 0), para = chave.section('|', 1, 1);
        if (de != anterior) deslocamento = 0;
        anterior = de;
        esperado.push_back(
            {ancoraEsperada(static_cast<int>(tabelas.indexOf(de))) + QPoint(0, deslocamento),
             ancoraEsperada(static_cast<int>(tabelas.indexOf(para)))});
        deslocamento += 7;
    }
    EXPECT_EQ(desenhado(*der, der->Image1->rect()), esperado);
    EXPECT_EQ(SuperficieDER::caneta().color(), QColor(Qt::blue));
    EXPECT_EQ(SuperficieDER::caneta().width(), 2);

    // DEPARTMENT refers to itself (its head department): a line from below
    // the top of its own columns list back to that top.
    const QPoint departamento = ancoraEsperada(static_cast<int>(tabelas.indexOf("DEPARTMENT")));
    bool propria = false;
    for (const Segmento& s : esperado)
        if (s.fim == departamento && s.inicio.x() == departamento.x() &&
            s.inicio.y() >= departamento.y() + 7)
            propria = true;
    EXPECT_TRUE(propria);
    // A table with two foreign keys: starts 7 pixels apart, the first at the top.
    const QPoint emp = ancoraEsperada(static_cast<int>(tabelas.indexOf("EMPLOYEE")));
    std::vector<QPoint> inicios;
    for (const Segmento& s : esperado)
        if (s.inicio.x() == emp.x() && s.inicio.y() < emp.y() + 116) inicios.push_back(s.inicio);
    ASSERT_GE(inicios.size(), 2u);
    EXPECT_EQ(inicios[0], emp);
    EXPECT_EQ(inicios[1], emp + QPoint(0, 7));

    // Painting a part draws the lines that cross it and no others.
    const QRect cantoVazio(1100, 0, 50, 50);
    EXPECT_TRUE(desenhado(*der, cantoVazio).empty());
    const QRect primeiraLinha(0, 0, 1100, 60);
    for (const Segmento& s : desenhado(*der, primeiraLinha))
        EXPECT_TRUE(
            QRect(s.inicio, s.fim).normalized().adjusted(-2, -2, 2, 2).intersects(primeiraLinha));
    // A name with no box has no anchor, so no line can be drawn to it.
    EXPECT_FALSE(der->Ancora("NAO_HA_ESTA_TABELA").has_value());
    EXPECT_EQ(der->Ancora("department"), departamento);
}

TEST_F(DERTest, LocalizarStopsAtEachMatchWhileTheAnswerIsYes) {
    conectar(testsupport::copyOfEmployee(pasta));
    abrirDiagrama();
    const auto& c = der->caixas();
    const auto titulo = [&](const QString& t) -> QLineEdit* {
        for (const auto& x : c)
            if (x.titulo->text() == t) return x.titulo;
        return nullptr;
    };
    struct Caso {
        const char* digitado;
        std::vector<bool> respostas;
        int perguntas;       // "Deseja continuar a pesquisa?" asked
        const char* focado;  // the title focused at the end, or none
    };
    // EMPLOYEE and EMPLOYEE_PROJECT contain "employee"; "proj" matches
    // EMPLOYEE_PROJECT, PROJECT and PROJ_DEPT_BUDGET.
    const Caso casos[] = {
        {"employee", {true, false}, 2, "EMPLOYEE_PROJECT"},
        {"employee", {false}, 1, "EMPLOYEE"},
        {"proj", {true, true, true}, 3, "PROJ_DEPT_BUDGET"},
        {"", {}, 0, nullptr},
        {"naohaesta", {}, 0, nullptr},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.digitado);
        roteiro->limpar();
        der->setFocus();
        roteiro->digitar(caso.digitado);
        for (bool r : caso.respostas) r ? roteiro->responderSim() : roteiro->responderNao();
        der->Localizar1->trigger();
        EXPECT_TRUE(roteiro->semSurpresas()) << roteiro->relatorio().toStdString();
        const auto& caixas = roteiro->exibidos();
        ASSERT_EQ(static_cast<int>(caixas.size()), 1 + caso.perguntas);
        EXPECT_EQ(caixas[0].tipo, TipoCaixa::Entrada);
        EXPECT_EQ(caixas[0].titulo, "Vandrel");
        EXPECT_EQ(caixas[0].texto, "Digite a tabela desejada");
        EXPECT_EQ(caixas[0].padrao, "");
        for (int i = 1; i < static_cast<int>(caixas.size()); ++i) {
            EXPECT_EQ(caixas[static_cast<size_t>(i)].tipo, TipoCaixa::Confirmacao);
            EXPECT_EQ(caixas[static_cast<size_t>(i)].texto, "Deseja continuar a pesquisa?");
        }
        if (caso.focado) {
            QLineEdit* t = titulo(caso.focado);
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(der->focusWidget(), t);
            // The box was scrolled into view.
            const QRect vista(QPoint(der->Rolagem->horizontalScrollBar()->value(),
                                     der->Rolagem->verticalScrollBar()->value()),
                              der->Rolagem->viewport()->size());
            EXPECT_TRUE(vista.contains(t->geometry())) << t->text().toStdString();
        } else {
            EXPECT_FALSE(qobject_cast<QLineEdit*>(der->focusWidget()));
        }
    }
    // Cancelling the question searches nothing.
    roteiro->limpar();
    roteiro->cancelar();
    der->Localizar1->trigger();
    EXPECT_EQ(roteiro->exibidos().size(), 1u);
}

TEST_F(DERTest, AnEmptyDatabaseKeepsTheCaptionFDER) {
    testsupport::TempDatabase vazio;
    conectar(vazio.path());
    abrirDiagrama();
    EXPECT_EQ(der->windowTitle(), "FDER");
    EXPECT_TRUE(der->caixas().empty());
    EXPECT_TRUE(der->Image1->linhas().empty());
    EXPECT_EQ(AguardeAtual(), nullptr);
    EXPECT_EQ(der->MainMenu1->actions().size(), 1);
    EXPECT_EQ(der->Localizar1->text(), "Localizar");
}

TEST_F(DERTest, ClosingTheWindowWhileTheCatalogueIsReadBuildsNothing) {
    conectar(testsupport::copyOfEmployee(pasta));
    der = std::make_unique<TFDER>(janela.get());
    der->show();
    // Closes the window once the worker reads: the interface thread's events go on.
    bool lendo = false;
    QTimer vigia;
    vigia.setInterval(0);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (lendo || !TrabalhoEmAndamento()) return;
        lendo = true;
        der->close();
    });
    vigia.start();
    der->FormActivate();
    vigia.stop();
    EXPECT_TRUE(lendo);
    EXPECT_TRUE(der->caixas().empty());
    EXPECT_TRUE(der->Image1->linhas().empty());
    EXPECT_EQ(AguardeAtual(), nullptr);
    der->FormActivate();  // built once: a closed load is not started again
    EXPECT_TRUE(der->caixas().empty());
    EXPECT_TRUE(janela->IBBanco.connected());
}

// Names the catalogue keeps as typed: "abc" and "ABC" are two tables, and a
// key to one is drawn to that one; quotes, blanks and letters beyond ASCII
// come through whole.
TEST_F(DERTest, QuotedNamesKeepTheirOwnBoxesAndLines) {
    testsupport::TempDatabase banco(QStringLiteral("DEFAULT CHARACTER SET UTF8"));
    {
        ib::Database db;
        banco.open(db);
        for (const char* ddl :
             {"CREATE TABLE \"ABC\" (ID INTEGER NOT NULL PRIMARY KEY)",
              "CREATE TABLE \"abc\" (ID INTEGER NOT NULL PRIMARY KEY, PAI INTEGER REFERENCES "
              "\"ABC\", IRMAO INTEGER REFERENCES \"abc\")",
              "CREATE TABLE \"Ação d'Água\" (\"Código ç\" INTEGER, \"a b\" INTEGER REFERENCES "
              "\"abc\")",
              "CREATE TRIGGER \"Gatilho ç\" FOR \"Ação d'Água\" BEFORE INSERT AS BEGIN END"}) {
            ib::Transaction t(&db);
            ib::Query q(&db, &t);
            q.setParamCheck(false);
            q.setSql(QString::fromUtf8(ddl));
            q.execSql();
            t.commit();
        }
        db.close();
    }
    conectar(banco.path());
    abrirDiagrama();
    ASSERT_EQ(der->caixas().size(), 3u);
    const auto caixa = [&](const QString& titulo) {
        for (size_t i = 0; i < der->caixas().size(); ++i)
            if (der->caixas()[i].titulo->text() == titulo) return static_cast<int>(i);
        ADD_FAILURE() << "no box " << titulo.toStdString();
        return 0;
    };
    const int maiusculo = caixa("ABC"), minusculo = caixa("abc"),
              agua = caixa(QString::fromUtf8("Ação d'Água"));
    const TFDER::Caixa& c = der->caixas()[static_cast<size_t>(agua)];
    ASSERT_EQ(c.campos->count(), 2);
    EXPECT_EQ(c.campos->item(0)->text(), QString::fromUtf8("Código ç"));
    EXPECT_EQ(c.campos->item(1)->text(), "a b");
    ASSERT_EQ(c.triggers->count(), 1);
    EXPECT_EQ(c.triggers->item(0)->text(), QString::fromUtf8("Gatilho ç"));
    // "abc"'s two keys, 7 pixels apart: to "ABC" and to itself; the third table's to "abc".
    std::vector<Segmento> esperado{
        {ancoraEsperada(minusculo), ancoraEsperada(maiusculo)},
        {ancoraEsperada(minusculo) + QPoint(0, 7), ancoraEsperada(minusculo)},
        {ancoraEsperada(agua), ancoraEsperada(minusculo)},
    };
    std::vector<Segmento> vistos = desenhado(*der, der->Image1->rect());
    const auto ordem = [](const Segmento& a, const Segmento& b) {
        return std::make_tuple(a.inicio.x(), a.inicio.y(), a.fim.x(), a.fim.y()) <
               std::make_tuple(b.inicio.x(), b.inicio.y(), b.fim.x(), b.fim.y());
    };
    std::sort(vistos.begin(), vistos.end(), ordem);
    std::sort(esperado.begin(), esperado.end(), ordem);
    EXPECT_EQ(vistos, esperado);
    // The search ignores letter case: the first box of the two.
    EXPECT_EQ(der->Ancora("abc"), ancoraEsperada(std::min(maiusculo, minusculo)));
}

TEST_F(DERTest, TheMenuCommandOpensAModalMaximisedWindowBuiltOnceAndFreedOnClose) {
    conectar(testsupport::copyOfEmployee(pasta));
    ASSERT_TRUE(janela->DER1->isEnabled());
    QPointer<TFDER> visto;
    QString legenda;
    bool modal = false, maximizada = false;
    size_t caixas = 0;
    // Looks at the window once it is built, then closes it.
    QTimer relogio;
    relogio.setInterval(10);
    QObject::connect(&relogio, &QTimer::timeout, [&] {
        auto* d = qobject_cast<TFDER*>(QApplication::activeModalWidget());
        if (!d || !d->construido() || AguardeAtual()) return;
        visto = d;
        legenda = d->windowTitle();
        modal = d->isModal();
        maximizada = d->windowState() & Qt::WindowMaximized;
        d->FormActivate();  // a later activation does not build again
        caixas = d->caixas().size();
        relogio.stop();
        d->close();
    });
    relogio.start();
    janela->DER1->trigger();
    EXPECT_EQ(legenda, "DER    10 Tabela(s) ");
    EXPECT_TRUE(modal);
    EXPECT_TRUE(maximizada);
    EXPECT_EQ(caixas, 10u);
    EXPECT_TRUE(visto.isNull());  // freed when it closed
    EXPECT_EQ(AguardeAtual(), nullptr);

    // Disconnected, the command is off.
    roteiro->responderSim();
    QTest::keyClick(janela->RSQL, Qt::Key_F2);
    ASSERT_FALSE(janela->IBBanco.connected());
    EXPECT_FALSE(janela->DER1->isEnabled());
}

TEST_F(DERTest, AThousandTablesLoadResponsivelyAndScrollToTheLastRowWithItsLines) {
    testsupport::TempDatabase grande;
    criarBancoGrande(grande, 1000);
    conectar(grande.path());
    // What the user sees while the catalogue is read, sampled whenever events run.
    std::set<QString> mensagens;
    bool cancelavel = false;
    der = std::make_unique<TFDER>(janela.get());
    QTimer amostra;
    amostra.setInterval(0);
    QObject::connect(&amostra, &QTimer::timeout, [&] {
        TFAguarde* a = AguardeAtual();
        if (!a || a->Label1->text().isEmpty()) return;
        mensagens.insert(a->windowTitle() + "|" + a->Label1->text());
        cancelavel = cancelavel || a->BTCancelar->isVisible();
    });
    amostra.start();
    der->show();
    der->FormActivate();
    amostra.stop();

    EXPECT_EQ(der->windowTitle(), "DER    1000 Tabela(s) ");
    EXPECT_TRUE(mensagens.count(" Vandrel - Carregando|tabelas...")) << mensagens.size();
    for (const QString& m : mensagens)
        EXPECT_TRUE(m == " Vandrel - Carregando|tabelas..." ||
                    m == " Vandrel - Carregando|Relacionamentos...")
            << m.toStdString();
    EXPECT_TRUE(cancelavel);
    EXPECT_EQ(AguardeAtual(), nullptr);
    ASSERT_EQ(der->caixas().size(), 1000u);
    ASSERT_EQ(der->Image1->linhas().size(), 1500u);
    EXPECT_TRUE(mesmoRetrato(retratoGuardado("mil-tabelas.txt"), retrato(*der)));

    // The last row: T0996 to T0999 at row 249.
    const TFDER::Caixa& ultima = der->caixas().back();
    EXPECT_EQ(ultima.titulo->text(), "T0999");
    EXPECT_EQ(ultima.titulo->geometry().topLeft(), QPoint(885, 249 * 250 + 16));
    QScrollBar* vertical = der->Rolagem->verticalScrollBar();
    vertical->setValue(vertical->maximum());
    QCoreApplication::processEvents();
    const QRect vista(QPoint(der->Rolagem->horizontalScrollBar()->value(), vertical->value()),
                      der->Rolagem->viewport()->size());
    EXPECT_TRUE(vista.contains(QRect(0, 249 * 250, 121, 194)))
        << vista.y() << " " << der->Image1->height();
    // Every line lies on the surface, and the bottom row's are drawn where it is shown.
    for (const QLine& l : der->Image1->linhas())
        ASSERT_TRUE(der->Image1->rect().contains(QRect(l.p1(), l.p2()).normalized()));
    // T0998 refers to T0999 (A) and to T0499 (B): "FA0998" comes before "FB0998".
    const std::vector<Segmento> vistos = desenhado(*der, vista);
    const Segmento t0998a{ancoraEsperada(998), ancoraEsperada(999)};
    const Segmento t0998b{ancoraEsperada(998) + QPoint(0, 7), ancoraEsperada(499)};
    EXPECT_NE(std::find(vistos.begin(), vistos.end(), t0998a), vistos.end());
    EXPECT_NE(std::find(vistos.begin(), vistos.end(), t0998b), vistos.end());
    // The last table closes the ring back to the first.
    const Segmento t0999{ancoraEsperada(999), ancoraEsperada(0)};
    EXPECT_NE(std::find(vistos.begin(), vistos.end(), t0999), vistos.end());
}

}  // namespace

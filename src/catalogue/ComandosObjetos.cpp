/*
 * Carries out the commands of the object tree's popup menu, the INTEG lookup and the "Janelas"
 * menu. The tree commands start from the current node: its image number tells the kind of object,
 * and its caption or stored name supplies the identifier. Statements and the tree refresh go
 * through ServicoSQL, while creating an object goes through ServicoConstrutores. A window opened
 * here is titled, shown and then listed in "Janelas" under its objectName, the key by which the
 * menu later finds or drops it. LigarComandos must run before the popup's entries or
 * LocalizarINTEG1 do anything.
 */
#include "catalogue/ComandosObjetos.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPointer>
#include <QTreeWidget>

#include "catalogue/ArvoreObjetos.h"
#include "catalogue/Objetos.h"
#include "catalogue/VProcedure.h"
#include "catalogue/VTabela.h"
#include "catalogue/VTrigger.h"
#include "catalogue/VView.h"
#include "ib/Identifier.h"
#include "platform/Aplicacao.h"
#include "platform/Dialogos.h"
#include "workspace/Principal.h"
#include "workspace/Servico.h"
#include "workspace/ServicoConexao.h"
#include "workspace/ServicoConstrutores.h"
#include "workspace/ServicoSQL.h"

namespace {

// A table's field, for the type change: image 5 (a type with no picture of its
// own, as ever), or a type's picture (18 to 35) under a table's "Campos" (an
// index's column has the same pictures and no type to change).
bool EhCampo(const QTreeWidgetItem* no) {
    const int imagem = ImagemDoNo(no);
    if (imagem == 5) return true;
    if (imagem < 18 || imagem > 35 || !no->parent()) return false;
    // The group's caption is compared without its parenthesis: "Campos (12)" is cut at position 7
    // to "Campos " and trimmed, so it matches just as a bare "Campos" does.
    QString grupo = no->parent()->text(0);
    const qsizetype abre = grupo.indexOf(QLatin1Char('('));
    if (abre >= 0) grupo = grupo.left(abre);
    return grupo.trimmed() == QLatin1String("Campos");
}

// Null both when there is no main window and when no node is current, so callers have a single
// case to test.
QTreeWidgetItem* selecionado() {
    TFPrincipal* w = FPrincipal();
    return w ? w->TVObjetos->currentItem() : nullptr;
}

// The caption up to its first "(", trimmed; empty when it has none.
QString antesDoParentese(const QString& legenda) {
    const qsizetype i = legenda.indexOf(QLatin1Char('('));
    return i < 0 ? QString() : legenda.left(i).trimmed();
}

// The statement goes whole: a name with "@", a quote or ";" in it stays a name.
bool executar(const QString& texto) {
    return Servico<ServicoSQL>::obter().ExecutarComandos({texto}, true);
}

// The tree's refresh, with the engine's convention.
void atualizarArvore() {
    Servico<ServicoSQL>::obter().ExecutarSQL(QStringLiteral("AT_OBJ"));
}

// A trigger's name as the statement needs it, with the blank that stood before
// the parenthesis of a "Triggers" caption kept where it was.
QString trigger(const QString& legenda) {
    // For "TRG_A (CLIENTES)", abre is 6, cru is "TRG_A " and fim stops at 5. The quoted name then
    // gets the one blank from cru.mid(5) back after it.
    const qsizetype abre = legenda.indexOf(QLatin1Char('('));
    const QString cru = abre < 0 ? legenda : legenda.left(abre);
    qsizetype fim = cru.size();
    while (fim > 0 && cru[fim - 1].isSpace()) --fim;
    QString nome = cru.left(fim).trimmed();
    const QTreeWidgetItem* n = selecionado();
    // The stored name wins when the caption is the current node's own, because a name that itself
    // holds "(" would be cut short by the parsing above.
    if (n && n->text(0) == legenda && n->data(0, kPapelNome).isValid()) nome = NomeDoNo(n);
    return ib::quoteIdentifier(nome) + cru.mid(fim);
}

// A caption that is not the current node's is taken to be the object's name as it stands.
QString nomeDoObjeto(const QString& legenda) {
    const QTreeWidgetItem* n = selecionado();
    return n && n->text(0) == legenda ? NomeDoNo(n) : legenda;
}

using platform::protegido;

// The title has to be set before AdicionarJanela, which copies the window's title and objectName
// into the menu entry once and does not follow later changes.
QWidget* mostrarELista(QWidget* janela, const QString& legenda) {
    janela->setWindowTitle(legenda);
    janela->show();
    AdicionarJanela(janela);
    return janela;
}

// An empty trigger means the table is opened for itself, with no trigger to focus.
QWidget* abrirTabela(const QString& tabela, const QString& trigger) {
    auto* j = new TFVTabela(FPrincipal());
    j->IBTabela.tableName = tabela;
    j->TriggerEmFoco = trigger;
    return mostrarELista(j, QStringLiteral("Tabela - ") + tabela);
}

}  // namespace

// The entries are found by position, so adding or moving an action among the popup's first six
// changes which command each one gets. A position the menu does not have gives a null pointer. The
// main window must already exist.
EntradasPopup EntradasDoPopup() {
    const QList<QAction*> a = FPrincipal()->PMenuLista->actions();
    return {a.value(0), a.value(1), a.value(2), a.value(3), a.value(4), a.value(5)};
}

bool AbrirPermitido(const QTreeWidgetItem* no) {
    if (!no) return false;
    const int k = ImagemDoNo(no);
    const QString c = antesDoParentese(no->text(0));
    // Indexes (4, 6 and 10) have no window of their own. A category is recognised by the text
    // before its "(", so a caption without a parenthesis gives an empty c and is judged by its
    // images alone.
    return no->data(0, kPapelImagemSelecionada).toInt() != 5 && !NomesDasCategorias().contains(c) &&
           k != 4 && k != 6 && k != 10 && k != 12 && k != 13;
}

void PMenuListaPopup() {
    const EntradasPopup e = EntradasDoPopup();
    QTreeWidgetItem* n = selecionado();
    // The entries keep their state from the last time the popup was shown, so the defaults are put
    // back before the node's kind changes them.
    e.Create1->setEnabled(true);
    e.Delete1->setEnabled(true);
    e.Ativar1->setText(QStringLiteral("..."));
    e.Ativar1->setEnabled(false);
    e.Procurar1->setVisible(false);
    e.Copiar1->setEnabled(n != nullptr);
    if (!n) {
        // Copiar1 and Ativar1 are already disabled and Procurar1 hidden by the defaults above, so
        // only these three are left to turn off.
        for (QAction* a : {e.Abrir1, e.Create1, e.Delete1}) a->setEnabled(false);
        return;
    }
    const QString c = antesDoParentese(n->text(0));
    const int k = ImagemDoNo(n);
    QString criar, deletar;
    switch (k) {
        case 0:
            criar = QStringLiteral("Criar tabela");
            deletar = QStringLiteral("Deletar tabela");
            break;
        case 1:
            criar = QStringLiteral("Criar view");
            deletar = QStringLiteral("Deletar view");
            break;
        case 2:
            criar = QStringLiteral("Criar procedure");
            deletar = QStringLiteral("Deletar procedure");
            break;
        case 3:
            criar = QStringLiteral("Criar generator");
            deletar = QStringLiteral("Deletar generator");
            break;
        case 7:
        case 11:
            criar = QStringLiteral("Criar trigger");
            deletar = QStringLiteral("Deletar trigger");
            e.Procurar1->setText(QStringLiteral("Procurar..."));
            e.Procurar1->setVisible(true);
            e.Ativar1->setEnabled(true);
            // The text names the change, not the present state: image 7 is an active trigger and
            // 11 an inactive one, the same reading AlternarTrigger makes.
            e.Ativar1->setText(k == 7 ? QStringLiteral("Desativar") : QStringLiteral("Ativar"));
            break;
        default:
            criar = QStringLiteral("Criar...");
            // deletar stays empty here, which is what disables Delete1 further down.
            e.Create1->setEnabled(false);
            break;
    }
    e.Create1->setText(criar);
    // A category can carry the image of its objects: creating from it stays possible, but there is
    // nothing to drop, so the neutral "Deletar..." is shown disabled.
    const bool podeDeletar = !deletar.isEmpty() && !NomesDasCategorias().contains(c);
    e.Delete1->setEnabled(podeDeletar);
    e.Delete1->setText(podeDeletar ? deletar : QStringLiteral("Deletar..."));
    e.Abrir1->setEnabled(AbrirPermitido(n));
    // Every field offers the type change, whatever its type's picture.
    if (EhCampo(n) && c != QLatin1String("Campos")) {
        // This undoes the default branch, which disabled Create1 for these images. CriarObjeto
        // makes the same EhCampo test, so the two must change together. The test on c keeps a
        // "Campos (...)" group from being offered the type change.
        e.Create1->setEnabled(true);
        e.Create1->setText(QStringLiteral("Alterar tipo"));
    }
}

void Abrir1Click() {
    if (QTreeWidgetItem* n = selecionado()) AbrirObjeto(ImagemDoNo(n), n->text(0));
}

void Copiar1Click() {
    if (QTreeWidgetItem* n = selecionado()) QGuiApplication::clipboard()->setText(n->text(0));
}

void Create1Click() {
    CriarObjeto();
}

void Delete1Click() {
    if (QTreeWidgetItem* n = selecionado()) ExcluirObjeto(n->text(0));
}

void Ativar1Click() {
    if (QTreeWidgetItem* n = selecionado()) AlternarTrigger(n->text(0));
}

void Procurar1Click() {
    const std::optional<QString> palavra = platform::dialogos().perguntar(
        QStringLiteral("Vandrel"), QStringLiteral("Digite a palavra desejada"), QString());
    TFPrincipal* w = FPrincipal();
    TObjetos obj(&w->IBBanco, &w->IBTransacao);
    // A cancelled question arrives here as an empty word, the same as an empty answer.
    obj.ProcurarEmTriggers(palavra.value_or(QString()));
}

void LocalizarINTEG1Click() {
    const std::optional<QString> resposta = platform::dialogos().perguntar(
        QStringLiteral("Vandrel"),
        QStringLiteral("Digite o INTEG desejado. Não precisa da palavra \"INTEG\""), QString());
    // Upper case and trimming come first so that the prefix test sees one form: "45" becomes
    // "INTEG_45", and " integ_45 " also ends as "INTEG_45". A cancel or a blank answer stops at
    // the next line.
    QString nome = resposta.value_or(QString()).toUpper().trimmed();
    if (nome.isEmpty()) return;
    if (!nome.contains(QLatin1String("INTEG_"))) nome.prepend(QLatin1String("INTEG_"));
    ServicoConexao& conexao = Servico<ServicoConexao>::obter();
    QString descricao;
    ProtegidoNaConexao([&] {
        ExecutarTrabalho(
            [&] {
                // The TObjetos lives and dies inside the work, and only the text in descricao is
                // carried out of it.
                TObjetos obj(&conexao.Banco(), &conexao.Transacao());
                descricao = obj.DescreverConstraint(nome);
            },
            CancelamentoDoBanco(conexao.Banco()), 300);
        // Reached only when the work ended without an exception, so descricao is filled by then.
        platform::dialogos().mensagem(descricao);
    });
}

// Opens the window for an image number and caption, and returns null when that kind has none or
// the trigger's table cannot be found.
QWidget* AbrirObjeto(int tipo, const QString& legenda) {
    switch (tipo) {
        case 0:
        case 9:
            return abrirTabela(nomeDoObjeto(legenda), QString());
        case 1: {
            auto* j = new TFVView(FPrincipal());
            j->TIBView.tableName = nomeDoObjeto(legenda);
            return mostrarELista(j, QStringLiteral("View - ") + legenda);
        }
        case 2:
            return mostrarELista(new TFVProcedure(FPrincipal()),
                                 QStringLiteral("Procedure - ") + legenda);
        case 3: {
            QWidget* j =
                Servico<ServicoConstrutores>::obter().AbrirGenerator(nomeDoObjeto(legenda));
            return j ? mostrarELista(j, QStringLiteral("Generator - ") + legenda) : nullptr;
        }
        case 7:
        case 11: {
            QString n, t;
            const QTreeWidgetItem* no = selecionado();
            // The node's stored names and parents may be used only if the caption is its own;
            // otherwise the caption is all there is to go by.
            const bool doNo = no && no->text(0) == legenda;
            // A database or DDL trigger has no table window: its statement opens alone.
            if (doNo && no->data(0, kPapelTabela).isValid() && TabelaDoNo(no).isEmpty()) {
                auto* j = new TFVTrigger(FPrincipal());
                j->NomeTrigger = NomeDoNo(no);
                return mostrarELista(j, QStringLiteral("Trigger - ") + j->NomeTrigger);
            }
            if (legenda.contains(QLatin1Char('('))) {
                const qsizetype abre = legenda.indexOf(QLatin1Char('('));
                // "TRG_A (CLIENTES)" gives n = "TRG_A"; the text after the parenthesis is
                // "CLIENTES)", and chop(1) drops the closing one.
                n = legenda.left(abre).trimmed();
                t = legenda.mid(abre + 1).trimmed();
                t.chop(1);
            } else {
                // A trigger under an opened table: the table is its grandparent.
                if (!doNo || !no->parent() || !no->parent()->parent()) return nullptr;
                n = legenda;
                t = no->parent()->parent()->text(0);
            }
            // Stored names replace the ones read from the caption, since a parenthesis inside a
            // name would split it in the wrong place.
            if (doNo && !TabelaDoNo(no).isEmpty()) {
                n = NomeDoNo(no);
                t = TabelaDoNo(no);
            }
            // A trigger is shown in its table's window, with the focus on it.
            return abrirTabela(t, n);
        }
        default:
            return nullptr;
    }
}

void CriarObjeto() {
    QTreeWidgetItem* n = selecionado();
    if (!n) return;
    const auto construtores = []() -> ServicoConstrutores& {
        return Servico<ServicoConstrutores>::obter();
    };
    switch (ImagemDoNo(n)) {
        case 0:
            construtores().CriarTabela();
            break;
        case 1:
            construtores().CriarView(QStringLiteral("Nova View"));
            break;
        case 2:
            construtores().CriarProcedure(QStringLiteral("Nova Procedure"));
            break;
        case 3:
            construtores().CriarGenerator(QStringLiteral("Novo Generator"));
            break;
        case 5:
        case 18:
        case 19:
        case 20:
        case 21:
        case 22:
        case 23:
        case 24:
        case 25:
        case 26:
        case 27:
        case 28:
        case 29:
        case 30:
        case 31:
        case 32:
        case 33:
        case 34:
        case 35: {
            if (!EhCampo(n)) break;
            // A field sits under its "Campos" group, which sits under the table, so the table is
            // the grandparent. With no grandparent the table name goes out empty.
            const QTreeWidgetItem* avo = n->parent() ? n->parent()->parent() : nullptr;
            construtores().AlterarTipoCampo(NomeDoNo(n), avo ? NomeDoNo(avo) : QString());
            break;
        }
        case 7:
        case 11:
            construtores().CriarTrigger(QStringLiteral("Criar Trigger"));
            break;
        default:
            break;
    }
}

// The kind comes from the current node and not from legenda, so the caption passed in must be that
// node's. With no node the image is -1 and nothing is asked or dropped.
void ExcluirObjeto(const QString& legenda) {
    const QString aspas = QLatin1Char('"') + legenda + QLatin1Char('"');
    QString pergunta, comando;
    switch (ImagemDoNo(selecionado())) {
        case 0:
            pergunta = QStringLiteral("Confirma a exclusão da tabela ") + aspas + QLatin1Char('?');
            comando = QStringLiteral("DROP TABLE ") + ib::quoteIdentifier(nomeDoObjeto(legenda));
            break;
        case 1:
            pergunta = QStringLiteral("Confirma a exclusão da view ") + aspas + QLatin1Char('?');
            comando = QStringLiteral("DROP VIEW ") + ib::quoteIdentifier(nomeDoObjeto(legenda));
            break;
        case 2:
            pergunta =
                QStringLiteral("Confirma a exclusão da procedure ") + aspas + QLatin1Char('?');
            comando =
                QStringLiteral("DROP PROCEDURE ") + ib::quoteIdentifier(nomeDoObjeto(legenda));
            break;
        case 3:
            // System tables are read-only: the generator goes by its own statement.
            pergunta =
                QStringLiteral("Confirma a exclusão do generator ") + aspas + QLatin1Char('?');
            comando =
                QStringLiteral("DROP GENERATOR ") + ib::quoteIdentifier(nomeDoObjeto(legenda));
            break;
        case 7:
        case 11:
            pergunta = QStringLiteral("Confirma a exclusão da trigger ") + aspas + QLatin1Char('?');
            comando = QStringLiteral("DROP TRIGGER ") + trigger(legenda);
            break;
        default:
            break;
    }
    // An empty question marks a kind that cannot be dropped. The refresh below runs in every case,
    // after a refusal too.
    if (!pergunta.isEmpty() && platform::dialogos().confirmar(pergunta)) executar(comando);
    atualizarArvore();
}

void AlternarTrigger(const QString& legenda) {
    // The image is read once, before any statement, so a trigger just made inactive cannot match
    // the second test and be activated again.
    const int k = ImagemDoNo(selecionado());
    if (k == 7)
        executar(QStringLiteral("ALTER TRIGGER ") + trigger(legenda) +
                 QStringLiteral(" INACTIVE "));
    if (k == 11)
        executar(QStringLiteral("ALTER TRIGGER ") + trigger(legenda) + QStringLiteral(" ACTIVE "));
}

// ---------------------------------------------------------------------------
// "Janelas"

QString NomeUnicoDeJanela(const QString& base) {
    // Names must be unique because MostrarJanela and RemoverJanela stop at the first match. If
    // base is taken, base_1 is tried, then base_2; a number freed by a destroyed window is used
    // again.
    const auto emUso = [](const QString& nome) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == nome) return true;
        return false;
    };
    QString nome = base;
    for (int i = 1; emUso(nome); ++i) nome = base + QLatin1Char('_') + QString::number(i);
    return nome;
}

void AdicionarJanela(QWidget* janela) {
    TFPrincipal* w = FPrincipal();
    if (!w || !janela) return;
    QMenu* menu = w->MenuJanelas;
    // Qt reads a single "&" in an action's text as the shortcut mark, so it is doubled to show a
    // title such as "A&B" as it is.
    auto* entrada = new QAction(
        QString(janela->windowTitle()).replace(QLatin1Char('&'), QStringLiteral("&&")), menu);
    // The entry keeps the name, not a pointer, so the window needs its final objectName before it
    // is added.
    const QString nome = janela->objectName();
    entrada->setData(nome);
    const QList<QAction*> atuais = menu->actions();
    // The newest window goes to the top; with an empty menu the null position makes insertAction
    // append.
    menu->insertAction(atuais.isEmpty() ? nullptr : atuais.first(), entrada);
    QObject::connect(entrada, &QAction::triggered, entrada,
                     [nome] { protegido([&nome] { MostrarJanela(nome); }); });
    // A window that goes without closing (its owner went first) takes its entry along.
    QPointer<QAction> guarda(entrada);
    // The entry is the connection's context, so when RemoverJanela deletes it first this handler
    // is dropped with it.
    QObject::connect(janela, &QObject::destroyed, entrada, [guarda] {
        if (guarda) delete guarda.data();
    });
}

void RemoverJanela(QWidget* janela) {
    TFPrincipal* w = FPrincipal();
    if (!w || !janela) return;
    // An entry without data compares as an empty string, so the window must have a non-empty
    // objectName. The loop ends right after the delete, and a window that is not listed changes
    // nothing.
    for (QAction* a : w->MenuJanelas->actions())
        if (a->data().toString() == janela->objectName()) {
            delete a;
            return;
        }
}

void MostrarJanela(const QString& nome) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() != nome) continue;
        w->show();
        w->raise();
        w->activateWindow();
        // show() does nothing for a window already visible, so FormShow is called by name for a
        // table window.
        if (auto* tabela = qobject_cast<TFVTabela*>(w)) tabela->FormShow();
        return;
    }
}

void LigarComandos(TFPrincipal& janela) {
    // The entries are taken through FPrincipal() and not through janela, so FPrincipal() must
    // already return this window.
    const EntradasPopup e = EntradasDoPopup();
    const char* nomes[] = {"Abrir1", "Copiar1", "Create1", "Delete1", "Ativar1", "Procurar1"};
    QAction* entradas[] = {e.Abrir1, e.Copiar1, e.Create1, e.Delete1, e.Ativar1, e.Procurar1};
    void (*acoes[])() = {Abrir1Click,  Copiar1Click, Create1Click,
                         Delete1Click, Ativar1Click, Procurar1Click};
    // The three arrays are read in parallel: entry, name and handler must stay at the same index,
    // and the limit of 6 must follow their length.
    for (int i = 0; i < 6; ++i) {
        if (!entradas[i]) continue;
        entradas[i]->setObjectName(QString::fromLatin1(nomes[i]));
        auto* acao = acoes[i];
        // Each handler runs inside protegido, so that an exception does not escape through Qt's
        // signal delivery.
        QObject::connect(entradas[i], &QAction::triggered, entradas[i],
                         [acao] { protegido(acao); });
    }
    // The popup is brought up to date on aboutToShow, just before it appears, so it reflects the
    // node current at that moment.
    QObject::connect(janela.PMenuLista, &QMenu::aboutToShow, janela.PMenuLista,
                     [] { protegido(PMenuListaPopup); });
    QObject::connect(janela.LocalizarINTEG1, &QAction::triggered, janela.LocalizarINTEG1,
                     [] { protegido(LocalizarINTEG1Click); });
}

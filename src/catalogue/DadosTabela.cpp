#include "catalogue/DadosTabela.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTableView>
#include <QToolButton>

#include "ib/Database.h"
#include "ib/Error.h"
#include "platform/Aplicacao.h"
#include "platform/Dialogos.h"
#include "workspace/Principal.h"
#include "workspace/Trabalho.h"

// The counts start at zero, so a table that is already open shows nothing until the first reset.
ModeloTabela::ModeloTabela(ib::Table* tabela, bool editavel, QObject* parent)
    : QAbstractTableModel(parent), tabela_(tabela), editavel_(editavel) {}

namespace {

// Nests: the flag falls when the outermost change is over.
struct Mudanca {
    // Putting back the value found, not false, lets `acompanhar` run inside `fetchMore`: its own
    // guard leaves the flag up, and the outer one lowers it.
    explicit Mudanca(bool& flag) : flag_(flag), antes_(flag) { flag_ = true; }
    ~Mudanca() { flag_ = antes_; }
    bool& flag_;
    bool antes_;
};

}  // namespace

// Second half of a reset: `beginResetModel` must have been called. The counts are taken again
// before the views are told, as they ask for them at once. Clearing `falhou_` lets reading be
// tried again after an error.
void ModeloTabela::fimDoReset() {
    const bool ativa = tabela_->active();
    colunas_ = ativa ? tabela_->fieldCount() : 0;
    linhas_ = ativa && colunas_ > 0 ? tabela_->rowCount() : 0;
    falhou_ = false;
    // Views may ask for more rows while they handle the end of the reset; with the flag up,
    // `canFetchMore` refuses them.
    Mudanca mudanca(mudando_);
    endResetModel();
}

// More rows than announced will do, fewer will not: with 100 announced, a table holding 150 passes
// and one holding 80 fails. The columns must match exactly.
bool ModeloTabela::intacta() const {
    return tabela_->active() && tabela_->fieldCount() == colunas_ && tabela_->rowCount() >= linhas_;
}

int ModeloTabela::rowCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : linhas_;
}

int ModeloTabela::columnCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : colunas_;
}

QVariant ModeloTabela::data(const QModelIndex& indice, int papel) const {
    // `ocupado_` is tested first, so that no cell touches the table while a worker may be changing
    // it.
    if (ocupado_ || !indice.isValid() || indice.row() >= linhas_ || indice.column() >= colunas_)
        return {};
    // Whatever ended the table's transaction unannounced leaves blanks until the
    // next reset, never rows that are gone.
    if (!intacta()) return {};
    // The editor gets the text the cell shows: a spin box would round what it
    // was given, and the text is exact.
    if (papel == Qt::DisplayRole || papel == Qt::EditRole)
        return tabela_->displayText(indice.row(), indice.column());
    return {};
}

QVariant ModeloTabela::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    if (papel != Qt::DisplayRole || ocupado_) return {};
    if (orientacao == Qt::Horizontal) {
        if (secao < 0 || secao >= colunas_ || !intacta()) return {};
        const ib::FieldInfo& f = tabela_->fieldInfo(secao);
        return f.displayLabel.isEmpty() ? f.name : f.displayLabel;
    }
    // Only the row being edited or inserted is marked; the others get an empty text, so no row
    // numbers appear.
    return (tabela_->state() == ib::Table::State::Edit ||
            tabela_->state() == ib::Table::State::Insert) &&
                   secao == tabela_->recNo()
               ? QStringLiteral("*")
               : QString();
}

// `intacta` is asked before `fieldInfo`, since the column may be gone from the table.
Qt::ItemFlags ModeloTabela::flags(const QModelIndex& indice) const {
    if (!indice.isValid() || ocupado_) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Blobs are edited in the memo panel, not in the cell.
    if (editavel_ && intacta() && !tabela_->fieldInfo(indice.column()).isBlob())
        f |= Qt::ItemIsEditable;
    return f;
}

bool ModeloTabela::canFetchMore(const QModelIndex& pai) const {
    // Work on the connection is under way: reading on would wait for it.
    if (pai.isValid() || falhou_ || mudando_ || ocupado_ || colunas_ == 0 ||
        TrabalhoEmAndamento() || !intacta())
        return false;
    // Rows the table has read but the views have not heard of count as more, even when the cursor
    // is at its end.
    return !tabela_->allFetched() || tabela_->rowCount() > linhas_;
}

void ModeloTabela::fetchMore(const QModelIndex& pai) {
    if (!canFetchMore(pai)) return;
    bool ok = true;
    {
        Mudanca mudanca(mudando_);
        // Rows already read by another path are announced without a new read: with 100 shown and
        // 150 in the table, this call hands over those 50.
        if (tabela_->rowCount() == linhas_)
            ok = tentar([&] {
                // Rows inserted here and handed over again are skipped: read until
                // a row comes or the table ends.
                while (tabela_->fetchMore() == 0 && !tabela_->allFetched()) {
                }
            });
        // Keeps the views from asking again, and the error box from coming back, until the next
        // reset. Rows read before the error are still announced below.
        if (!ok) falhou_ = true;
        acompanhar();
    }
    if (!ok) emit dadosMudaram();
}

void ModeloTabela::acompanhar() {
    if (!intacta() || tabela_->rowCount() == linhas_) return;
    Mudanca mudanca(mudando_);
    // The last row is inclusive: growing from 100 to 150 rows announces 100 to 149. `linhas_` has
    // to change between the begin and the end.
    beginInsertRows(QModelIndex(), linhas_, tabela_->rowCount() - 1);
    linhas_ = tabela_->rowCount();
    endInsertRows();
}

void ModeloTabela::avisarMudancas(bool celulas) {
    // New rows go first, so that the ranges below cover them and name no row a view has not heard
    // of.
    acompanhar();
    // Without rows there is no cell or row header to name: a range of none is
    // no range to a view.
    const int linhas = rowCount();
    if (linhas > 0) {
        if (celulas) emit dataChanged(index(0, 0), index(linhas - 1, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, 0, linhas - 1);
    }
    emit dadosMudaram();
}

void ModeloTabela::mostrarFalha(std::exception_ptr falha) const {
    try {
        std::rethrow_exception(falha);
    } catch (const ib::Error& e) {
        // A connection that is gone puts the main window in the disconnected
        // state (which closes this window and drops the row in edit) instead
        // of showing the client library's text alone.
        TFPrincipal* principal = FPrincipal();
        if (e.isConnectionLost() && principal && tabela_->database() == &principal->IBBanco)
            principal->ConexaoPerdida(e.message());
        else
            platform::mostrarExcecao(falha);
    } catch (...) {
        platform::mostrarExcecao(falha);
    }
}

template <class F>
bool ModeloTabela::tentar(F&& comando) {
    try {
        comando();
        return true;
    } catch (...) {
        mostrarFalha(std::current_exception());
        return false;
    }
}

bool ModeloTabela::setData(const QModelIndex& indice, const QVariant& valor, int papel) {
    if (papel != Qt::EditRole || !editavel_ || !indice.isValid()) return false;
    const bool ok = tentar([&] {
        // The value is written to the table's current row, so the table moves to the cell's row
        // first; if that move throws, nothing is written.
        if (indice.row() != tabela_->recNo()) tabela_->moveTo(indice.row());
        // Opening a cell's editor and leaving it as it was writes nothing.
        if (valor.typeId() == QMetaType::QString &&
            valor.toString() == tabela_->displayText(indice.row(), indice.column()))
            return;
        // Spaces alone count as empty: two blanks typed in an integer column become a null, while
        // a text column is given them as typed.
        QVariant v = valor;
        // An empty cell of a column that is not text is a null, not an empty string.
        if (!tabela_->fieldInfo(indice.column()).isString() && v.typeId() == QMetaType::QString &&
            v.toString().trimmed().isEmpty())
            v = QVariant();
        tabela_->setValue(indice.column(), v);
    });
    // Sent after a failure too, so that the cells show again what the table holds.
    avisarMudancas(true);
    return ok;
}

// True also means there was nothing to do, as with -1 from the first row, so callers read `recNo`
// afterwards. With 100 rows read, row 100 goes to `moveTo` while the cursor is open and is ignored
// once it has ended.
bool ModeloTabela::irPara(int linha) {
    // A row past those read is read on to, when the table has it.
    if (!intacta() || linha == tabela_->recNo() || linha < 0 ||
        (linha >= tabela_->rowCount() && tabela_->allFetched()))
        return true;
    const bool ok = tentar([&] { tabela_->moveTo(linha); });
    avisarMudancas(true);
    return ok;
}

bool ModeloTabela::irParaUltimo() {
    if (!intacta()) return true;
    const bool ok = tentar([&] {
        // A large table is read on the worker, a chunk at a time: "Cancelar"
        // stops it between two chunks and the rows read so far stay, with the
        // cursor still open for more.
        // The worker adds rows meanwhile: the cells wait for it.
        ocupado_ = true;
        // Lowers the flag on every way out of the lambda, errors included; otherwise the cells
        // would stay blank. It falls before `avisarMudancas` runs, so the views can read the new
        // cells.
        struct Livre {
            bool& ocupado;
            ~Livre() { ocupado = false; }
        } livre{ocupado_};
        // A cancel is not shown as an error: it ends here, and the move below goes to the last row
        // read so far.
        try {
            ExecutarTrabalho(
                [&] {
                    while (!tabela_->allFetched() && !CancelamentoPedido()) tabela_->fetchMore();
                },
                {[] {},
                 [this] {
                     if (ib::Database* banco = tabela_->database()) banco->abortConnection();
                 }});
        } catch (const TrabalhoCancelado&) {
        }
        if (tabela_->rowCount() > 0) tabela_->moveTo(tabela_->rowCount() - 1);
    });
    avisarMudancas(true);
    return ok;
}

// A reset, because `acompanhar` can only add rows at the end. `tentar` keeps the error, so
// `fimDoReset` runs after a refusal too.
bool ModeloTabela::inserir() {
    beginResetModel();
    const bool ok = tentar([&] { tabela_->insert(); });
    fimDoReset();
    emit dadosMudaram();
    return ok;
}

bool ModeloTabela::excluir() {
    beginResetModel();
    const bool ok = tentar([&] { tabela_->remove(); });
    fimDoReset();
    emit dadosMudaram();
    return ok;
}

// Only the mark in the row header is announced; the cells are not.
bool ModeloTabela::editar() {
    const bool ok = tentar([&] { tabela_->edit(); });
    avisarMudancas(false);
    return ok;
}

bool ModeloTabela::gravar() {
    const bool ok = tentar([&] { tabela_->post(); });
    avisarMudancas(true);
    return ok;
}

// Cancelling an insert can take a row away, and rows leave this model through a reset.
bool ModeloTabela::cancelar() {
    beginResetModel();
    const bool ok = tentar([&] { tabela_->cancel(); });
    fimDoReset();
    emit dadosMudaram();
    return ok;
}

// ---------------------------------------------------------------------------

NavegadorDados::NavegadorDados(ModeloTabela* modelo, QTableView* grade, QWidget* parent)
    : QWidget(parent), modelo_(modelo), grade_(grade) {
    setObjectName(QStringLiteral("DBNavigator1"));
    auto* linha = new QHBoxLayout(this);
    linha->setContentsMargins(0, 0, 0, 0);
    linha->setSpacing(0);
    static const char* const simbolos[] = {"|◀", "◀", "▶", "▶|", "+", "−", "▲", "✓", "✗", "↻"};
    static const char* const dicas[] = {"Primeiro", "Anterior", "Próximo", "Último",   "Inserir",
                                        "Excluir",  "Editar",   "Gravar",  "Cancelar", "Atualizar"};
    for (int i = 0; i < 10; ++i) {
        botoes_[i] = new QToolButton(this);
        botoes_[i]->setText(QString::fromUtf8(simbolos[i]));
        botoes_[i]->setToolTip(QString::fromUtf8(dicas[i]));
        botoes_[i]->setAutoRaise(true);
        botoes_[i]->setMinimumWidth(24);
        linha->addWidget(botoes_[i]);
        connect(botoes_[i], &QToolButton::clicked, this,
                [this, i] { clicar(static_cast<Botao>(i)); });
    }
    connect(modelo_, &ModeloTabela::dadosMudaram, this, [this] { atualizar(); });
    connect(modelo_, &QAbstractItemModel::modelReset, this, [this] {
        if (modelo_->tabela()->recNo() >= 0) irPara(modelo_->tabela()->recNo());
    });
    connect(grade_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual) {
                if (!atual.isValid() || atual.row() == modelo_->tabela()->recNo()) return;
                if (!modelo_->irPara(atual.row())) irPara(modelo_->tabela()->recNo());
            });
    // Ctrl+End in the grid is "Último": the last row of the whole table.
    grade_->installEventFilter(this);
    atualizar();
}

bool NavegadorDados::eventFilter(QObject* alvo, QEvent* evento) {
    if (alvo == grade_ && evento->type() == QEvent::KeyPress) {
        const auto* tecla = static_cast<QKeyEvent*>(evento);
        if (tecla->key() == Qt::Key_End && (tecla->modifiers() & Qt::ControlModifier)) {
            if (botoes_[Ultimo]->isEnabled()) clicar(Ultimo);
            return true;
        }
    }
    return QWidget::eventFilter(alvo, evento);
}

// Moves the grid's current cell and keeps its column; with no current cell the column is -1, which
// becomes 0. Rows not yet announced are ignored.
void NavegadorDados::irPara(int linha) {
    if (linha < 0 || linha >= modelo_->rowCount()) return;
    const int coluna = std::max(0, grade_->currentIndex().column());
    const QModelIndex alvo = modelo_->index(linha, coluna);
    if (grade_->currentIndex() != alvo) grade_->setCurrentIndex(alvo);
}

void NavegadorDados::clicar(Botao b) {
    ib::Table& t = *modelo_->tabela();
    if (!t.active()) return;
    switch (b) {
        case Primeiro:
            if (modelo_->irPara(0)) irPara(0);
            break;
        case Anterior:
            if (modelo_->irPara(t.recNo() - 1)) irPara(t.recNo());
            break;
        case Proximo:
            if (modelo_->irPara(t.recNo() + 1)) irPara(t.recNo());
            break;
        case Ultimo:
            if (modelo_->irParaUltimo()) irPara(t.recNo());
            break;
        case Inserir:
            if (modelo_->inserir()) irPara(t.recNo());
            break;
        case Excluir:
            if (t.recNo() >= 0 &&
                platform::dialogos().confirmar(QStringLiteral("Excluir o registro?")))
                modelo_->excluir();
            break;
        case Editar:
            modelo_->editar();
            break;
        case Gravar:
            modelo_->gravar();
            break;
        case Cancelar:
            modelo_->cancelar();
            break;
        case Atualizar:
            if (t.state() == ib::Table::State::Browse) {
                try {
                    modelo_->recarregar([&t] { t.open(); });
                } catch (...) {
                    modelo_->mostrarFalha(std::current_exception());
                }
            }
            break;
    }
    atualizar();
}

void NavegadorDados::atualizar() {
    const ib::Table& t = *modelo_->tabela();
    const bool editando =
        t.state() == ib::Table::State::Edit || t.state() == ib::Table::State::Insert;
    const bool ativa = t.active();
    const bool temLinha = ativa && t.recNo() >= 0;
    botoes_[Primeiro]->setEnabled(temLinha && t.recNo() > 0);
    botoes_[Anterior]->setEnabled(temLinha && t.recNo() > 0);
    // On row 99 with 100 rows read, there may be a next one while the cursor is open; once it has
    // ended, both forward buttons go off.
    const bool temSeguinte = t.recNo() < t.rowCount() - 1 || !t.allFetched();
    botoes_[Proximo]->setEnabled(temLinha && temSeguinte);
    botoes_[Ultimo]->setEnabled(temLinha && temSeguinte);
    botoes_[Inserir]->setEnabled(ativa);
    botoes_[Excluir]->setEnabled(temLinha);
    botoes_[Editar]->setEnabled(temLinha && !editando);
    botoes_[Gravar]->setEnabled(editando);
    botoes_[Cancelar]->setEnabled(editando);
    botoes_[Atualizar]->setEnabled(ativa && !editando);
}

/*
 * Feeds a result view from a cursor that is read in chunks. The model keeps linhas_ and colunas_,
 * the counts the view has been told, while the query may already hold more rows or have been
 * closed, so the two are compared before a read. Fetching runs through ExecutarTrabalho, and the
 * new rows are announced only afterwards. ocupado_ blanks the cells meanwhile, mudando_ refuses
 * further fetches while a change is announced, and falhou_ stops the growth after an error until
 * recarregar clears it.
 */
#include "execution/GradeResultado.h"

#include <QKeyEvent>
#include <QTableView>

#include "ib/Database.h"
#include "ib/Error.h"
#include "workspace/Trabalho.h"

ModeloResultado::ModeloResultado(ib::Query& consulta, QObject* parent)
    : QAbstractTableModel(parent), consulta_(consulta) {}

namespace {

// Raises a flag for the length of a scope, so an exception lowers it as well. Two of them must not
// nest on one flag: the end of the inner one lowers it for both.
struct Mudanca {
    explicit Mudanca(bool& flag) : flag_(flag) { flag_ = true; }
    ~Mudanca() { flag_ = false; }
    bool& flag_;
};

}  // namespace

void ModeloResultado::recarregar() {
    Mudanca mudanca(mudando_);
    beginResetModel();
    const bool ativa = consulta_.active();
    colunas_ = ativa ? consulta_.fieldCount() : 0;
    linhas_ = ativa && colunas_ > 0 ? consulta_.recordCount() : 0;
    // A failure belongs to the result shown before; the new one may grow again.
    falhou_ = false;
    endResetModel();
}

// With both counts at zero, data, headerData, canFetchMore and lerAteOFim return before they touch
// the query, until the next recarregar.
void ModeloResultado::soltar() {
    Mudanca mudanca(mudando_);
    beginResetModel();
    colunas_ = 0;
    linhas_ = 0;
    endResetModel();
}

// More rows than announced are fine, fewer are not: with linhas_ at 1000, a query holding 2000 is
// intact and one holding 0 has lost its rows.
bool ModeloResultado::consultaIntacta() const {
    return consulta_.active() && consulta_.fieldCount() == colunas_ &&
           consulta_.recordCount() >= linhas_;
}

// A valid parent is a cell, and the cells of a flat table have no children.
int ModeloResultado::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : linhas_;
}

int ModeloResultado::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : colunas_;
}

namespace {

bool numerico(ib::FieldKind kind) {
    switch (kind) {
        case ib::FieldKind::SmallInt:
        case ib::FieldKind::Integer:
        case ib::FieldKind::BigInt:
        case ib::FieldKind::Float:
        case ib::FieldKind::Double:
        case ib::FieldKind::Numeric:
            return true;
        default:
            return false;
    }
}

}  // namespace

QVariant ModeloResultado::data(const QModelIndex& index, int role) const {
    // ocupado_ is tested first, so the query is not read while the worker adds rows to it.
    if (ocupado_ || !index.isValid() || index.row() >= linhas_ || index.column() >= colunas_)
        return {};
    // Something else may have closed the query (a COMMIT run by another window):
    // the view then shows blanks until the next reload, never freed rows.
    if (!consultaIntacta()) return {};
    switch (role) {
        case Qt::DisplayRole:
            return consulta_.displayText(index.row(), index.column());
        case Qt::TextAlignmentRole:
            if (numerico(consulta_.fieldInfo(index.column()).kind))
                return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
            return {};
        default:
            return {};
    }
}

QVariant ModeloResultado::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (role != Qt::DisplayRole || ocupado_ || section < 0 || section >= colunas_ ||
            !consultaIntacta())
            return {};
        return consulta_.fieldInfo(section).displayLabel;
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool ModeloResultado::canFetchMore(const QModelIndex& parent) const {
    // Work on the connection is under way: reading on would wait for it.
    if (parent.isValid() || falhou_ || mudando_ || ocupado_ || colunas_ == 0 ||
        TrabalhoEmAndamento() || !consultaIntacta())
        return false;
    // Rows someone else fetched (a move to the last row) are taken in too.
    return !consulta_.allFetched() || consulta_.recordCount() > linhas_;
}

void ModeloResultado::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    Mudanca mudanca(mudando_);
    QString falha;
    bool perdida = false;
    try {
        // Fetches only when nothing is waiting: if the query holds 3000 rows and the view knows of
        // 1000, the other 2000 are announced below without a fetch.
        if (consulta_.recordCount() == linhas_) {
            // On the worker, with "Cancelar" when it is slow: the view shows
            // blanks if it paints meanwhile, never rows being written.
            Mudanca busca(ocupado_);
            ib::Database* banco = consulta_.database();
            ExecutarTrabalho([this] { consulta_.fetchMore(ib::Query::kChunkRows); },
                             banco ? CancelamentoDoBanco(*banco) : Cancelamento{}, 300);
        }
    } catch (const ib::Error& e) {
        falha = e.message();
        perdida = e.isConnectionLost();
    } catch (const std::exception& e) {
        falha = QString::fromUtf8(e.what());
    }
    // Counted after a failure too, so rows that did arrive are still shown.
    const int total = consulta_.recordCount();
    if (total > linhas_) {
        // The last row is inclusive: growing from 1000 to 1500 announces rows 1000 to 1499.
        beginInsertRows(QModelIndex(), linhas_, total - 1);
        linhas_ = total;
        endInsertRows();
    }
    // isNull rather than isEmpty, so an exception with an empty text still counts as a failure. It
    // is reported last, when linhas_ already agrees with what the view was told.
    if (!falha.isNull()) {
        falhou_ = true;
        emit falhaAoBuscar(falha, perdida);
    }
}

int ModeloResultado::lerAteOFim() {
    if (colunas_ == 0 || !consultaIntacta()) return linhas_ - 1;
    QString falha;
    bool perdida = false;
    {
        // The block ends before the rows are announced, because a view that reads them at once
        // would get blanks while ocupado_ is still up.
        ocupado_ = true;
        struct Livre {
            bool& ocupado;
            ~Livre() { ocupado = false; }
        } livre{ocupado_};
        try {
            // The first cancel function is empty because the loop notices the request by itself;
            // the second breaks the connection.
            ExecutarTrabalho(
                [this] {
                    // A chunk at a time: "Cancelar" stops between two of them.
                    while (!consulta_.allFetched() && !CancelamentoPedido())
                        consulta_.fetchMore(ib::Query::kChunkRows);
                },
                {[] {},
                 [this] {
                     if (ib::Database* banco = consulta_.database()) banco->abortConnection();
                 }});
        } catch (const TrabalhoCancelado&) {
            // The rows read so far stay, and the grid goes to the last of them.
        } catch (const ib::Error& e) {
            falha = e.message();
            perdida = e.isConnectionLost();
        } catch (const std::exception& e) {
            falha = QString::fromUtf8(e.what());
        }
    }
    // If the query was closed meanwhile, nothing is announced and linhas_ stays as it was.
    if (consultaIntacta() && consulta_.recordCount() > linhas_) {
        Mudanca mudanca(mudando_);
        beginInsertRows(QModelIndex(), linhas_, consulta_.recordCount() - 1);
        linhas_ = consulta_.recordCount();
        endInsertRows();
    }
    if (!falha.isNull()) {
        falhou_ = true;
        emit falhaAoBuscar(falha, perdida);
    }
    return linhas_ - 1;
}

namespace {

// Watches the grid's key presses for Ctrl+End. The grid is its QObject parent and deletes it.
class UltimaLinha final : public QObject {
public:
    UltimaLinha(QTableView* grade, ModeloResultado* modelo)
        : QObject(grade), grade_(grade), modelo_(modelo) {}

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override {
        if (alvo != grade_ || evento->type() != QEvent::KeyPress) return false;
        const auto* tecla = static_cast<QKeyEvent*>(evento);
        if (tecla->key() != Qt::Key_End || !(tecla->modifiers() & Qt::ControlModifier))
            return false;
        if (grade_->model() != modelo_) return false;
        // Without a current cell the column is -1, and column 0 is used instead.
        const int coluna = std::max(0, grade_->currentIndex().column());
        const int ultima = modelo_->lerAteOFim();
        // Reading may take long and report a failure by signal, so the grid's model and the row
        // count are checked again before an index is made.
        if (ultima >= 0 && grade_->model() == modelo_ && ultima < modelo_->rowCount()) {
            const QModelIndex alvoFinal = modelo_->index(ultima, coluna);
            grade_->setCurrentIndex(alvoFinal);
            grade_->scrollTo(alvoFinal);
        }
        // The key is consumed, or the view would add its own move for it.
        return true;
    }

private:
    QTableView* grade_;
    ModeloResultado* modelo_;
};

}  // namespace

void LigarUltimaLinha(QTableView* grade, ModeloResultado* modelo) {
    grade->installEventFilter(new UltimaLinha(grade, modelo));
}

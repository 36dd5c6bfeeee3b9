#pragma once
// The entity-relationship diagram of the connected database: a box per user
// table (name, columns, triggers), four to a row, and a blue line from each
// table to every table one of its foreign keys refers to.
#include <QDialog>
#include <QHash>
#include <QLine>
#include <QPen>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "ib/Query.h"

class QLineEdit;
class QListWidget;
class QMenuBar;
class QScrollArea;

// What the diagram shows of one user table: its columns in their order, its
// triggers by name, and the tables its foreign keys refer to, in the order of
// the keys' index names.
struct TabelaDER {
    QString nome;
    QStringList campos, triggers, referidas;
};

// The user tables by name, read in three whole-database queries (tables with
// their columns, triggers, foreign keys) on `q1`..`q3`, each left closed.
// Made for a worker: it says how far it got through InformarProgresso.
std::vector<TabelaDER> LerCatalogoDER(ib::Query& q1, ib::Query& q2, ib::Query& q3);

// Where the boxes stand and the relationship lines are painted. The lines are
// painted for the exposed area only: one picture of a whole large diagram
// would take gigabytes.
class SuperficieDER : public QWidget {
    Q_OBJECT
public:
    explicit SuperficieDER(QWidget* parent = nullptr);

    void adicionarLinha(const QLine& linha);
    const std::vector<QLine>& linhas() const { return linhas_; }
    static QPen caneta();
    // What painting `area` draws, line by line, in the order it is drawn.
    void desenhar(const QRect& area, const std::function<void(const QLine&)>& traco) const;
    // Grows to hold `r` and a margin.
    void cobrir(const QRect& r);

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    std::vector<QLine> linhas_;
};

class TFDER : public QDialog {
    Q_OBJECT
public:
    explicit TFDER(QWidget* parent = nullptr);
    ~TFDER() override;

    // One table's controls, in the order they were made.
    struct Caixa {
        QLineEdit* titulo;
        QListWidget* campos;
        QListWidget* triggers;
    };

    QMenuBar* MainMenu1;
    QAction* Localizar1;
    QScrollArea* Rolagem;
    SuperficieDER* Image1;
    ib::Query QTabelas, QTriggers, QChaves;

    const std::vector<Caixa>& caixas() const { return caixas_; }
    bool construido() const { return !naoConstruido_; }

    // The top middle of the columns list of the first table titled `nome`
    // (letter case ignored); none when no box has that title.
    std::optional<QPoint> Ancora(const QString& nome) const;

    void FormCreate();
    // Builds the diagram on the first activation only: the catalogue is read on
    // the worker (with "Cancelar"), the boxes and lines made afterwards. A
    // cancelled or failed read closes the window.
    void FormActivate();
    // The boxes and lines of `tabelas`, in their order, on an empty surface;
    // the diagram counts as built from here on.
    void Montar(const std::vector<TabelaDER>& tabelas);
    void Localizar1Click();

    // The left edges of the four boxes of a row, and the height of a row.
    static constexpr int kColunas[4] = {0, 295, 590, 885};
    static constexpr int kAlturaLinha = 250;

protected:
    void changeEvent(QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;

private:
    void novaCaixa(const TabelaDER& tabela, int esquerda, int topo);
    // The top middle of box `caixa`'s columns list; none for -1.
    std::optional<QPoint> ancora(int caixa) const;

    bool naoConstruido_ = true;
    int alturaTitulo_ = 0;
    std::vector<Caixa> caixas_;
    QHash<QString, int> primeiraComTitulo_;  // case-folded title -> its first box
    QHash<QString, int> comNome_;            // table name -> its box
};

// "Opções" / "DER": a new diagram window, shown modally and freed when it closes.
void DER1Click(QWidget* dono);

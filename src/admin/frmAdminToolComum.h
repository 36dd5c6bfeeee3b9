#pragma once
// What the console's pages share: the option and file grids, their cells,
// and the guards that end a service or a connection on every path out.
#include <QColor>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <algorithm>
#include <memory>

#include "ib/Database.h"
#include "ib/Error.h"
#include "ib/Services.h"

namespace consoleadmin {

inline constexpr int kLinhasDeArquivos = 11;

struct Desligar {
    ib::Service& servico;
    ~Desligar() { servico.detach(); }
};

inline QTableWidgetItem* celula(const QString& texto, bool valor) {
    auto* item = new QTableWidgetItem(texto);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (valor) item->setForeground(QColor(Qt::blue));
    return item;
}

inline QTableWidget* gradeDeOpcoes(QWidget* pai, const char* nome,
                                   const QList<QPair<QString, QString>>& linhas,
                                   int alturaDaLinha) {
    auto* g = new QTableWidget(static_cast<int>(linhas.size()), 2, pai);
    g->setObjectName(QString::fromLatin1(nome));
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    // The name column fits the longest name, so none is cut.
    int largura = 0;
    for (const auto& l : linhas)
        largura = std::max(largura, g->fontMetrics().horizontalAdvance(l.first));
    g->setColumnWidth(0, largura + 14);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setDefaultSectionSize(alturaDaLinha);
    g->setStyleSheet(
        QStringLiteral("QTableWidget { background: silver; }"
                       "QTableWidget::item:selected { color: white; }"));
    for (int i = 0; i < linhas.size(); ++i) {
        g->setItem(i, 0, celula(linhas[i].first, false));
        g->setItem(i, 1, celula(linhas[i].second, true));
    }
    return g;
}

inline QTableWidget* gradeDeArquivos(QWidget* pai, const char* nome, const QStringList& colunas) {
    auto* g = new QTableWidget(kLinhasDeArquivos, static_cast<int>(colunas.size()), pai);
    g->setObjectName(QString::fromLatin1(nome));
    g->setHorizontalHeaderLabels(colunas);
    g->verticalHeader()->hide();
    // The name takes what the other columns leave.
    g->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < colunas.size(); ++c)
        g->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    // Rows of the text's height, and room for a header and five of them: Enter
    // moves to a row the user sees.
    const int linha = g->fontMetrics().height() + 6;
    g->verticalHeader()->setDefaultSectionSize(linha);
    g->setMinimumHeight(g->horizontalHeader()->sizeHint().height() + 5 * linha +
                        2 * g->frameWidth());
    return g;
}

inline QString texto(QTableWidget* g, int linha, int coluna) {
    const QTableWidgetItem* i = g->item(linha, coluna);
    return i ? i->text().trimmed() : QString();
}

// The number a cell holds, or the conversion error the user is shown.
inline long long numero(const QString& valor) {
    bool ok = false;
    const long long n = valor.trimmed().toLongLong(&ok);
    if (!ok) throw ib::Error(QStringLiteral("'%1' não é um número inteiro válido").arg(valor));
    return n;
}

inline QComboBox* editorDeOpcao(QWidget* pai, const char* nome) {
    auto* c = new QComboBox(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

inline QLabel* painelDeOpcao(QWidget* pai, const QString& texto) {
    auto* p = new QLabel(texto, pai);
    p->setFrameShape(QFrame::Panel);
    p->setAutoFillBackground(true);
    return p;
}

// A copy of a service's login (asked on the interface thread, when it has a
// prompt) for work on the worker that owns it.
template <class S>
std::shared_ptr<S> copiaDe(ib::Service& modelo) {
    modelo.confirmLogin();
    auto copia = std::make_shared<S>();
    copia->copyLoginFrom(modelo);
    return copia;
}

}  // namespace consoleadmin

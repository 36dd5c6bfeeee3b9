// Ctrl+End in the result grid: the last row of the whole result, read on the
// worker behind the wait window; "Cancelar" keeps the rows read and stays on
// the last of them.
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "JanelaExecucao.h"
#include "workspace/Aguarde.h"

namespace {

class UltimaLinha : public JanelaExecucao {
protected:
    // 200,000 rows numbered 1 to 200,000, in order.
    static QString duzentosMil() {
        return "WITH RECURSIVE N AS (SELECT 1 AS I FROM RDB$DATABASE UNION ALL "
               "SELECT I + 1 FROM N WHERE I < 1000) "
               "SELECT (A.I - 1) * 1000 + B.I AS NUMERO FROM N A CROSS JOIN N B "
               "WHERE A.I <= 200 ORDER BY 1";
    }
    void ctrlEnd() {
        janela->GridSQL->setFocus();
        QTest::keyClick(janela->GridSQL, Qt::Key_End, Qt::ControlModifier);
    }
};

TEST_F(UltimaLinha, CtrlEndReachesTheLastRowOfTheWholeResult) {
    conectar();
    executar(duzentosMil());
    ASSERT_EQ(modelo().rowCount(), 1000) << mensagens().join('\n').toStdString();
    janela->GridSQL->setCurrentIndex(modelo().index(0, 0));
    bool aguardeVisto = false;
    QTimer olhar;
    QObject::connect(&olhar, &QTimer::timeout, [&] {
        if (AguardeAtual()) aguardeVisto = true;
    });
    olhar.start(0);
    ctrlEnd();
    olhar.stop();
    EXPECT_EQ(modelo().rowCount(), 200000);
    EXPECT_EQ(janela->GridSQL->currentIndex().row(), 199999);
    EXPECT_EQ(janela->QSQL.recNo(), 199999);
    EXPECT_EQ(janela->QSQL.asString(0), "200000");
    EXPECT_EQ(modelo().index(199999, 0).data().toString(), "200000");
    EXPECT_TRUE(janela->QSQL.allFetched());
    EXPECT_TRUE(aguardeVisto) << "the rows are read behind the wait window";
    EXPECT_EQ(AguardeAtual(), nullptr);
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
}

TEST_F(UltimaLinha, ACancelKeepsTheRowsReadAndStaysOnTheLastOfThem) {
    conectar();
    executar(duzentosMil());
    ASSERT_EQ(modelo().rowCount(), 1000);
    QTimer cancelador;
    QObject::connect(&cancelador, &QTimer::timeout, [&cancelador] {
        TFAguarde* aguarde = AguardeAtual();
        if (!aguarde || !aguarde->BTCancelar->isVisible()) return;
        cancelador.stop();
        QTest::mouseClick(aguarde->BTCancelar, Qt::LeftButton);
    });
    cancelador.start(0);
    ctrlEnd();
    EXPECT_FALSE(cancelador.isActive());
    const int lidas = modelo().rowCount();
    EXPECT_GE(lidas, 1000);
    EXPECT_LT(lidas, 200000);
    EXPECT_EQ(lidas, janela->QSQL.recordCount());
    // On the last row the cancel left (the grid at its bottom may read one
    // chunk more on its own, as it does when scrolled there).
    const int atual = janela->GridSQL->currentIndex().row();
    EXPECT_GE(atual, 999);
    EXPECT_GE(atual, lidas - 1 - ib::Query::kChunkRows);
    EXPECT_EQ(janela->QSQL.recNo(), atual);
    EXPECT_EQ(modelo().index(atual, 0).data().toString(), QString::number(atual + 1));
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
    EXPECT_EQ(AguardeAtual(), nullptr);
    // Ctrl+End again reads the rest.
    ctrlEnd();
    EXPECT_EQ(modelo().rowCount(), 200000);
    EXPECT_EQ(janela->GridSQL->currentIndex().row(), 199999);
}

}  // namespace

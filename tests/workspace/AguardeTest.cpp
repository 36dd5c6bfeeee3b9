/*
 * Takes the wait window through show, update and hide, then checks a few of Qt's own texts after
 * the translations load. MostrarAguarde reuses the window while one is up, and AguardeAtual
 * returns it or null, so comparing pointers proves that a second call made no second window. The
 * order of calls matters, since each step starts from the state the last one left.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>

#include "workspace/Aguarde.h"

namespace {

TEST(MostrarAguarde, OneWindowWithTheLatestTexts) {
    MostrarAguarde(false);  // none shown: nothing happens
    EXPECT_EQ(AguardeAtual(), nullptr);
    MostrarAguarde(true, "Vandrel", "Executando...", "");
    TFAguarde* primeira = AguardeAtual();
    ASSERT_NE(primeira, nullptr);
    EXPECT_TRUE(primeira->isVisible());
    // One text fills both labels, the title gains a leading blank, and the "\r" becomes a line
    // break in the memo.
    MostrarAguarde(true, "Vandrel - Carregando", "tabelas...", "Tabela: A\rIndice: B");
    EXPECT_EQ(AguardeAtual(), primeira);
    EXPECT_EQ(primeira->windowTitle(), " Vandrel - Carregando");
    EXPECT_EQ(primeira->Label1->text(), "tabelas...");
    EXPECT_EQ(primeira->Label2->text(), "tabelas...");
    EXPECT_EQ(primeira->Memo1->toPlainText(), "Tabela: A\nIndice: B");
    EXPECT_TRUE(primeira->Animate1->ativa());
    EXPECT_TRUE(primeira->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(primeira->isModal());
    EXPECT_EQ(primeira->size(), QSize(281, 90));
    MostrarAguarde(true, "Vandrel - Carregando", "tabelas...", "");
    EXPECT_TRUE(primeira->Memo1->toPlainText().isEmpty());
    MostrarAguarde(false, "ignored", "ignored", "ignored");
    EXPECT_EQ(AguardeAtual(), nullptr);
    MostrarAguarde(false);
}

}  // namespace

#include "workspace/Traducoes.h"

namespace {

// Standard buttons and dialogs speak Portuguese once Qt's translations are loaded.
TEST(Traducoes, QtsOwnTextsInPortuguese) {
    // QCoreApplication::translate gives back the source text when no translator knows it, so a
    // failed load would show up as "Cancel".
    CarregarTraducoes();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancelar");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Sim");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&No"), "&Não");
}

}  // namespace

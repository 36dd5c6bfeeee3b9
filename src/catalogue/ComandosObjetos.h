#pragma once
// What the user does with the objects of the tree: the popup menu and its
// commands, "Localizar INTEG", and the "Janelas" menu of the object windows.
#include <QString>

class QAction;
class QTreeWidgetItem;
class QWidget;
class TFPrincipal;

// The entries of the tree's popup menu, in their order.
struct EntradasPopup {
    QAction *Abrir1, *Copiar1, *Create1, *Delete1, *Ativar1, *Procurar1;
};
EntradasPopup EntradasDoPopup();

// Sets the popup's entries for the selected node.
void PMenuListaPopup();
// Whether "Abrir" is offered on the node.
bool AbrirPermitido(const QTreeWidgetItem* no);
void Abrir1Click();
void Copiar1Click();
void Create1Click();
void Delete1Click();
void Ativar1Click();
void Procurar1Click();
void LocalizarINTEG1Click();

// Opens the window of an object by its kind (the node's image number) and
// caption; the window opened, or none.
QWidget* AbrirObjeto(int tipo, const QString& legenda);
// Opens the builder for the selected node's kind.
void CriarObjeto();
// Asks, drops the object through the execution engine, then refreshes the tree.
void ExcluirObjeto(const QString& legenda);
// Switches the selected trigger off (image 7) or on (image 11).
void AlternarTrigger(const QString& legenda);

// Object windows: each has a name of its own, and one "Janelas" entry while it is open.
QString NomeUnicoDeJanela(const QString& base);
void AdicionarJanela(QWidget* janela);  // at the top, captioned with the window's caption
void RemoverJanela(QWidget* janela);
void MostrarJanela(const QString& nome);

// The text of an object window wears the main editor's colours and font.
void CoresDoEditor(QWidget* alvo);

// Connects the popup and the menu commands to the window.
void LigarComandos(TFPrincipal& janela);

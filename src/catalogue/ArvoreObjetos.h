#pragma once
// The object tree of the main window: ten categories read from the catalogue
// in one pass, tables and indexes filled in when the user opens them.
#include <QtCore/qnamespace.h>
#include <QString>
#include <QStringList>

class QKeyEvent;
class QTreeWidgetItem;
class TFPrincipal;

// What a node carries besides its caption. The image number is the node's kind.
inline constexpr int kPapelImagem = Qt::UserRole;
inline constexpr int kPapelImagemSelecionada = Qt::UserRole + 1;
inline constexpr int kPapelNome = Qt::UserRole + 2;  // the object's name, trimmed
// The table an index, trigger or field is of; empty (not absent) for a
// database or DDL trigger, which has none.
inline constexpr int kPapelTabela = Qt::UserRole + 3;

// A node with its caption and image (the same for the selected state), and the
// names it stands for; the picture comes from the main window's ImageList.
QTreeWidgetItem* NovoNo(const QString& legenda, int imagem, const QString& nome = {},
                        const QString& tabela = {});
void DefinirImagem(QTreeWidgetItem* no, int imagem);
int ImagemDoNo(const QTreeWidgetItem* no);  // -1 for no node
// The object's name; a node made without one gives its caption.
QString NomeDoNo(const QTreeWidgetItem* no);
QString TabelaDoNo(const QTreeWidgetItem* no);

// The tree picture of an index: 10 for the system's, 6 for one that backs a
// primary key, foreign key or unique constraint, 4 for the others.
int ImagemDoIndice(bool sistema, const QString& tipoConstraint);

// The names of the categories and groups, as the popup's rules know them.
const QStringList& NomesDasCategorias();

// Rebuilds the whole tree (and NomesTabelas) from the catalogue. A failing
// query ends the load where it is, with the nodes made so far, and is thrown.
void MontarObjetos();
// Fills the selected table or index node the first time it is clicked.
void TVObjetosClick();
// The tree's keys: Right, F5, Ctrl+C and Enter. True when the key was taken.
bool TVObjetosKeyDown(QKeyEvent* evento);
void CBVisualizaObjClick(bool marcado);

// Connects the tree's handlers to the window and fills its image list.
void LigarArvore(TFPrincipal& janela);

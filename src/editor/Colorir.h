#pragma once
// The colouring of the SQL editors: the classes of the lexer drawn in their
// colours and styles over the text, without touching the text itself (it stays
// plain, and the editor's own undo never sees a colour).
#include <QColor>
#include <QTextCharFormat>

#include "editor/Lexico.h"

class QWidget;

// True while no colouring pass runs: a pass never starts inside another.
bool& GuardaColorir();

// One colouring pass over an editor (the main one or a builder's), when the
// main window is connected, "Validar Palavras" is ticked, the editor holds
// text and no other pass runs. Only the lines whose classes changed are drawn
// again; the editor's change handlers then run as after any change. The shown
// lines are drawn at once; on a long text the lines below go on in slices of
// idle time, until an edit holds them back for the next pass.
void ColorirEditor(QWidget* editor);

// Whether part of the editor's last pass is still to be drawn.
bool ColorirPendente(QWidget* editor);

// Blocks a slice of a pass draws at most; 0, the default: as many as a few
// milliseconds allow. Tests set it to stop a pass half way.
int& BlocosPorFatia();

// Takes every colour of the passes away; the next pass draws all lines again.
void DescolorirEditor(QWidget* editor);

// The look of one class; ordinary words take `corPalavra`.
QTextCharFormat FormatoDaClasse(Classe classe, const QColor& corPalavra);

// "Courier New" at 10 points as the desktop shows them (13 pixels at 96 dpi),
// the size the editor's own font has.
QFont FonteColorida();

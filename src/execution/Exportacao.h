#pragma once
// The exports of a result (text file, spreadsheet, copy into another
// database): installs ServicoExportacao and wires the grid's popup menu.
void InstalarExportacao();

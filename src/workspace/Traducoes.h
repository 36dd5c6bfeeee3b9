#pragma once

// Qt's own Portuguese texts for the standard buttons and dialogs.
void CarregarTraducoes();

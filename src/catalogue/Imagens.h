#pragma once
#include <QIcon>
#include <QList>

// The 36 pictures (16 by 16) of the object tree, by image number: the kind of
// a node is its image number, so each kind gets a picture of its own.
QList<QIcon> ImagensDaArvore();

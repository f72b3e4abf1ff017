// Syntax-coloured drawing of node text.
#include "app/Unit1.h"

// Paints nothing on Canvas and leaves DefaultDraw as the caller set it.
void TRamulixcn::TreeView1AdvancedCustomDrawItem(QPainter* Canvas, const QRect& TextRect,
                                                 TTreeNode* Node, bool Selected,
                                                 bool& DefaultDraw) {}

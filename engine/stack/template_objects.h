// The template objects of stacks, cards and groups: one default object of each kind that new
// stacks, cards and groups copy. Start-up makes them and shutdown frees them.
#pragma once

class QdCard;

// The card a stack's first card is copied from; null before start-up.
extern QdCard *gTemplateCard;

// Makes the template stack, group and card (in that order); an allocation that fails leaves
// its template null.
void QdStackTemplatesCreate();
// Frees the templates and empties their globals.
void QdStackTemplatesDestroy();

// The three factories that turn keyword ids into syntax nodes: commands into statements,
// functions and operators into expressions. The classes themselves register here at start-up,
// so this table is the one place that knows which id makes which class.
#pragma once

#include "engine/script/keyword_table.h"
#include "engine/script/syntax_node.h"

typedef QdStatement *(*QdStatementMaker)(QdCommandId id);

// The statement of a tagged script's literal text, which no command word names.
constexpr QdCommandId kQdCommandLiteralText = 35;
typedef QdExpression *(*QdFunctionMaker)(QdFunctionId id);
typedef QdExpression *(*QdOperatorMaker)(uint16_t id);

void QdSyntaxRegisterStatement(QdCommandId id, QdStatementMaker make);
void QdSyntaxRegisterFunction(QdFunctionId id, QdFunctionMaker make);
void QdSyntaxRegisterOperator(uint16_t id, QdOperatorMaker make);
// Forgets every registration (shutdown, tests).
void QdSyntaxUnregisterAll();
// A placeholder stands for a word whose service this build does not have: it fills the id
// only while no class is registered, and any later registration replaces it.
void QdSyntaxRegisterPlaceholderStatement(QdCommandId id, QdStatementMaker make);
void QdSyntaxRegisterPlaceholderFunction(QdFunctionId id, QdFunctionMaker make);
// Whether a class is registered for the id, and whether that class is a placeholder.
bool QdSyntaxHasStatementClass(QdCommandId id);
bool QdSyntaxHasFunctionClass(QdFunctionId id);
bool QdSyntaxIsPlaceholderStatement(QdCommandId id);
bool QdSyntaxIsPlaceholderFunction(QdFunctionId id);

// Never null. An id of the language whose class is not registered gives a statement whose
// parse fails without a code of its own, so the statement's caller reports it; an id the
// language does not have gives a plain statement.
QdStatement *QdNewStatement(QdCommandId id);
// Null for an id without a registered class (the parser then reports error 110).
QdExpression *QdNewFunction(QdFunctionId id);
// Null for an id without a registered class; a plain expression for one outside 1 to 29.
QdExpression *QdNewOperator(uint16_t id);

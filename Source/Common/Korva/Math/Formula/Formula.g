// The formula language of skins and models: numbers, truth values, names,
// calls, prefix "-", "!"/"not" and the binary operators from "or" (lowest) to
// "^" (highest), all left-associative. The C lexer and parser are generated
// from this file at build time; the formula builders walk the tree they make.
//
// The token numbers come from FormulaVocabulary.tokens (the tool would
// otherwise number the tokens alphabetically); a new token needs a line there.
grammar Formula;

options
{
  language = C;
  output = AST;
  ASTLabelType = pANTLR3_BASE_TREE;
  // Fixes the token numbers the builders dispatch on.
  tokenVocab = FormulaVocabulary;
}

tokens
{
  PARAM;
  NEGATE;
}

formulaExpression
  : logicalExpression EOF!
  ;

logicalExpression
  : andExpression (OR^ andExpression)*
  ;

andExpression
  : equalityExpression (AND^ equalityExpression)*
  ;

equalityExpression
  : relationalExpression ((EQUALS | NOTEQUALS)^ relationalExpression)*
  ;

relationalExpression
  : additiveExpression ((LTH | LTEQ | GT | GTEQ)^ additiveExpression)*
  ;

additiveExpression
  : multiplicativeExpression ((PLUS | MINUS)^ multiplicativeExpression)*
  ;

multiplicativeExpression
  : powerExpression ((MULT | DIV | MOD)^ powerExpression)*
  ;

powerExpression
  : unaryExpression (POW^ unaryExpression)*
  ;

unaryExpression
  : primaryExpression
  | NOT^ primaryExpression
  | MINUS primaryExpression -> ^(NEGATE primaryExpression)
  ;

primaryExpression
  : '('! logicalExpression ')'!
  | atom
  ;

atom
  : STRING
  | INTEGER
  | FLOAT
  | DATETIME
  | BOOLEAN
  | functionCall
  | parameterReference
  ;

parameterReference
  : IDENT -> ^(PARAM IDENT)
  ;

functionCall
  : IDENT '(' (logicalExpression (',' logicalExpression)*)? ')' -> ^(IDENT logicalExpression*)
  ;

STRING
  : '\'' (EscapeSequence | ('\u0020'..'\u0026' | '\u0028'..'\u005b' | '\u005d'..'\uffff'))* '\''
  ;

OR : 'or' | '||' ;
AND : 'and' | '&&' ;
EQUALS : '==' | '=' ;
NOTEQUALS : '!=' | '<>' ;
LTH : '<' ;
LTEQ : '<=' ;
GT : '>' ;
GTEQ : '>=' ;
PLUS : '+' ;
MINUS : '-' ;
MULT : '*' ;
DIV : '/' ;
MOD : '%' ;
POW : '^' ;
NOT : '!' | 'not' ;

INTEGER
  : ('0'..'9')+
  ;

FLOAT
  : ('0'..'9')* '.' ('0'..'9')+
  ;

DATETIME
  : '#' (~'#')* '#'
  ;

BOOLEAN
  : 'true' | 'false'
  ;

IDENT
  : ('$' | 'A'..'Z' | '_' | 'a'..'z') ('$' | '.' | '0'..'9' | 'A'..'Z' | '[' | ']' | '_' | 'a'..'z')*
  ;

fragment EscapeSequence
  : '\\' ('\\' | 'n' | 'r' | 't' | '\'' | UnicodeEscape)
  ;

fragment UnicodeEscape
  : 'u' HexDigit HexDigit HexDigit HexDigit
  ;

fragment HexDigit
  : '0'..'9' | 'a'..'f' | 'A'..'F'
  ;

WS
  : (' ' | '\t' | '\n' | '\f' | '\r') { $channel = HIDDEN; }
  ;

// The punctuation of calls and groups, named as the vocabulary numbers them.
T__31 : '(' ;
T__32 : ')' ;
T__33 : ',' ;

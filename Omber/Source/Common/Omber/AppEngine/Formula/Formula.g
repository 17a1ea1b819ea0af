// The formula language: one expression over numbers, named values and calls.
//
// Binary operators are left-associative loops, each level binding tighter than
// the one above it. The unary minus and "not" apply to a single primary, so the
// unary minus binds tighter than the power operator (-2^2 is (-2)^2) and two
// prefix operators in a row are a syntax error. Parentheses make no tree node.
grammar Formula;

options {
  language = C;
  output = AST;
  ASTLabelType = pANTLR3_BASE_TREE;
}

tokens {
  PARAM;
  NEGATE;
}

expression
  : logicalExpression EOF!
  ;

logicalExpression
  : booleanAndExpression (OR^ booleanAndExpression)*
  ;

booleanAndExpression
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
  : LPAREN! logicalExpression RPAREN!
  | value
  ;

value
  : INTEGER
  | FLOAT
  | DATETIME
  | BOOLEAN
  | STRING
  | function
  | parameter
  ;

parameter
  : IDENT -> ^(PARAM IDENT)
  ;

function
  : IDENT^ LPAREN! (logicalExpression (COMMA! logicalExpression)*)? RPAREN!
  ;

OR : '||' | 'or' ;
AND : '&&' | 'and' ;
EQUALS : '=' | '==' ;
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
LPAREN : '(' ;
RPAREN : ')' ;
COMMA : ',' ;

// Control characters, the tab included, may not stand inside a string.
STRING
  : '\'' (EscapeSequence | ' '..'&' | '('..'[' | ']'..'\uFFFF')* '\''
  ;

INTEGER : '0'..'9'+ ;

// No exponent and no sign: 1e5 is an integer followed by an identifier.
FLOAT : '0'..'9'* '.' '0'..'9'+ ;

DATETIME : '#' (~'#')* '#' ;

BOOLEAN : 'true' | 'false' ;

// Dots and brackets belong to the name: band[1].freq is one identifier.
IDENT
  : ('$' | '_' | 'A'..'Z' | 'a'..'z') ('$' | '.' | '_' | '[' | ']' | '0'..'9' | 'A'..'Z' | 'a'..'z')*
  ;

fragment EscapeSequence
  : '\\' ('\'' | '\\' | 'n' | 'r' | 't' | UnicodeEscape)
  ;

fragment UnicodeEscape
  : 'u' HexDigit HexDigit HexDigit HexDigit
  ;

fragment HexDigit
  : '0'..'9' | 'A'..'F' | 'a'..'f'
  ;

WS : (' ' | '\t' | '\n' | '\f' | '\r') { $channel = HIDDEN; } ;

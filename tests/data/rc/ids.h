/* A header shared by C++ and a resource script: only its directives count
   for the resource compiler, so the declarations below do no harm. */
#ifndef TEST_IDS_H
#define TEST_IDS_H

#define IDM_OPEN    101
#define IDM_CLOSE   (IDM_OPEN + 1)
#define IDM_QUIT    0x0200
#define ID_EDIT     300
#define DLG_NUMBER  7

struct NotForResources { int field; };
int ProcedureOnlyCppSees(const char* text = "/* not a comment */");

#ifndef RC_INVOKED
#error "the C++ part of this header must be fenced off from the resource compiler"
#endif
#endif

/* Identifiers shared by the demo program and its resources. */
#ifndef DEMO_H
#define DEMO_H

#define IDM_EXIT 101
#define IDM_RESET 102
#define IDM_COUNT 103

#define ID_TIMER 1

#endif

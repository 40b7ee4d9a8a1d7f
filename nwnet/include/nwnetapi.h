/*
 * nwnetapi.h - NetWare client interface for Windows: the bindery calls.
 *
 * Only the two calls a bindery browser needs. Widths are those of the
 * 16-bit interface: a WORD is 16 bits, an object ID 32 bits, a flag byte 8.
 */

#ifndef NWNETAPI_H
#define NWNETAPI_H

#include <stdint.h>

#if defined(__GNUC__)
#define NWAPI_EXPORT __attribute__((visibility("default")))
#else
#define NWAPI_EXPORT
#endif

/* Completion codes */
#define NW_SUCCESSFUL 0x00
#define NW_NO_SUCH_SEGMENT 0xEC
#define NW_NO_SUCH_PROPERTY 0xFB
#define NW_NO_SUCH_OBJECT 0xFC

/* Object types */
#define OT_WILD 0xFFFF
#define OT_USER 0x0001
#define OT_USER_GROUP 0x0002
#define OT_PRINT_QUEUE 0x0003
#define OT_FILE_SERVER 0x0004

/* Longest object name, without the terminating NUL */
#define NW_MAX_OBJECT_NAME 47
/* Size of one property segment */
#define NW_SEGMENT_SIZE 128

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Finds the next object after *objectID whose name matches searchName
 * ('*' any run of characters, '?' any one character, without regard to
 * case) and whose type is objectType (OT_WILD: any). Start a scan with
 * *objectID = -1; on success *objectID identifies the object found.
 * objectName receives up to 48 bytes. Returns 0 or NW_NO_SUCH_OBJECT.
 */
NWAPI_EXPORT uint16_t ScanBinderyObject(const char* searchName, uint16_t objectType, int32_t* objectID,
                                        char* objectName, uint16_t* objectType2, uint8_t* objectHasProperties,
                                        uint8_t* objectFlag, uint8_t* objectSecurity);

/*
 * Reads one 128-byte segment (numbered from 1) of a property of the object
 * objectName of type objectType into propertyValue. Returns 0,
 * NW_NO_SUCH_OBJECT, NW_NO_SUCH_PROPERTY or NW_NO_SUCH_SEGMENT.
 */
NWAPI_EXPORT int16_t ReadPropertyValue(const char* objectName, uint16_t objectType, const char* propertyName,
                                       int16_t segmentNumber, uint8_t* propertyValue, uint8_t* moreSegments,
                                       uint8_t* propertyFlags);

#ifdef __cplusplus
}
#endif

#endif /* NWNETAPI_H */

/* A stand-in for an ordinary single-component VST3 plug-in, as plug-in
 * frameworks build them, installed as Halvo2.vst3 by the product tests: its
 * factory lists one class (the Halvo 2 FX processor), and that one object is
 * component, audio processor, edit controller and connection point at once.
 * getControllerClassId names a class the factory refuses to create, as such
 * modules do. Audio passes through unchanged; every process() reads the
 * input parameter changes and writes one output parameter change (the
 * block's peak), as a meter would.
 *
 * Written in C against the raw binary layout (vtables of function pointers,
 * literal interface ID bytes) so that a layout mistake in our C++ headers
 * shows. What the object is asked to do goes into an in-memory journal, one
 * line per step, which a test reads through HalvoTestModuleJournal() while
 * the product has the module loaded:
 *   created | initialize | terminate | connect | connect to itself |
 *   disconnect | disconnect from itself | setActive 0/1 | setProcessing 0/1 |
 *   createInstance refused: controller class | ... unknown class |
 *   process without input parameter changes |
 *   process without output parameter changes |
 *   input parameter changes without a listed queue |
 *   output parameter changes gave no queue | output queue refused the point |
 *   addRef after destruction | release after destruction |
 *   process calls N, output changes written N (at setProcessing 0) |
 *   destroyed while initialised | destroyed */
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "shell/class_ids.h"

#if defined(_WIN32)
#define MODULE_EXPORT __declspec(dllexport)
#define MODULE_API __stdcall
#define RESULT_OK ((int32_t)0)
#define RESULT_FALSE ((int32_t)1)
#define NO_INTERFACE ((int32_t)0x80004002L)
#define INVALID_ARGUMENT ((int32_t)0x80070057L)
#define NOT_IMPLEMENTED ((int32_t)0x80004001L)
#define OUT_OF_MEMORY ((int32_t)0x8007000EL)
#else
#define MODULE_EXPORT __attribute__((visibility("default")))
#define MODULE_API
/* OK and FALSE are 0 and 1 in both branches, but the error codes differ, so results should be
   compared through these names and not through numbers. */
#define RESULT_OK ((int32_t)0)
#define RESULT_FALSE ((int32_t)1)
#define NO_INTERFACE ((int32_t)-1)
#define INVALID_ARGUMENT ((int32_t)2)
#define NOT_IMPLEMENTED ((int32_t)3)
#define OUT_OF_MEMORY ((int32_t)6)
#endif

/* ---- interface and class IDs ---- */

/* Interface IDs as literal bytes: COM order on Windows, big-endian words
 * elsewhere. */
/* {00000000-0000-0000-C000-000000000046}: the same bytes in both orders */
static const unsigned char kUnknownIid[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
#if defined(_WIN32)
/* {7A4D811C-5211-4A1F-AED9-D2EE0B43BF9F} */
static const unsigned char kFactoryIid[16] = {0x1C, 0x81, 0x4D, 0x7A, 0x11, 0x52, 0x1F, 0x4A,
                                              0xAE, 0xD9, 0xD2, 0xEE, 0x0B, 0x43, 0xBF, 0x9F};
/* {22888DDB-156E-45AE-8358-B34808190625} */
static const unsigned char kPluginBaseIid[16] = {0xDB, 0x8D, 0x88, 0x22, 0x6E, 0x15, 0xAE, 0x45,
                                                 0x83, 0x58, 0xB3, 0x48, 0x08, 0x19, 0x06, 0x25};
/* {E831FF31-F2D5-4301-928E-BBEE25697802} */
static const unsigned char kComponentIid[16] = {0x31, 0xFF, 0x31, 0xE8, 0xD5, 0xF2, 0x01, 0x43,
                                                0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
/* {42043F99-B7DA-453C-A569-E79D9AAEC33D} */
static const unsigned char kAudioProcessorIid[16] = {0x99, 0x3F, 0x04, 0x42, 0xDA, 0xB7, 0x3C, 0x45,
                                                     0xA5, 0x69, 0xE7, 0x9D, 0x9A, 0xAE, 0xC3, 0x3D};
/* {DCD7BBE3-7742-448D-A874-AACC979C759E} */
static const unsigned char kEditControllerIid[16] = {0xE3, 0xBB, 0xD7, 0xDC, 0x42, 0x77, 0x8D, 0x44,
                                                     0xA8, 0x74, 0xAA, 0xCC, 0x97, 0x9C, 0x75, 0x9E};
/* {70A4156F-6E6E-4026-9891-48BFAA60D8D1} */
static const unsigned char kConnectionPointIid[16] = {0x6F, 0x15, 0xA4, 0x70, 0x6E, 0x6E, 0x26, 0x40,
                                                      0x98, 0x91, 0x48, 0xBF, 0xAA, 0x60, 0xD8, 0xD1};
#else
static const unsigned char kFactoryIid[16] = {0x7A, 0x4D, 0x81, 0x1C, 0x52, 0x11, 0x4A, 0x1F,
                                              0xAE, 0xD9, 0xD2, 0xEE, 0x0B, 0x43, 0xBF, 0x9F};
/* The Windows table holds this ID as DB 8D 88 22, 6E 15, AE 45 and then the same last eight bytes.
   When an ID changes, both tables have to change. */
static const unsigned char kPluginBaseIid[16] = {0x22, 0x88, 0x8D, 0xDB, 0x15, 0x6E, 0x45, 0xAE,
                                                 0x83, 0x58, 0xB3, 0x48, 0x08, 0x19, 0x06, 0x25};
static const unsigned char kComponentIid[16] = {0xE8, 0x31, 0xFF, 0x31, 0xF2, 0xD5, 0x43, 0x01,
                                                0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
static const unsigned char kAudioProcessorIid[16] = {0x42, 0x04, 0x3F, 0x99, 0xB7, 0xDA, 0x45, 0x3C,
                                                     0xA5, 0x69, 0xE7, 0x9D, 0x9A, 0xAE, 0xC3, 0x3D};
static const unsigned char kEditControllerIid[16] = {0xDC, 0xD7, 0xBB, 0xE3, 0x77, 0x42, 0x44, 0x8D,
                                                     0xA8, 0x74, 0xAA, 0xCC, 0x97, 0x9C, 0x75, 0x9E};
static const unsigned char kConnectionPointIid[16] = {0x70, 0xA4, 0x15, 0x6F, 0x6E, 0x6E, 0x40, 0x26,
                                                      0x98, 0x91, 0x48, 0xBF, 0xAA, 0x60, 0xD8, 0xD1};
#endif

/* Class IDs from the four words of their GUID, in the same byte order:
 * Windows takes the first word and the two halves of the second
 * little-endian, the rest big-endian. */
#define WORD_BYTE(word, shift) ((unsigned char)(((uint32_t)(word) >> (shift)) & 0xFFu))
/* Highest byte first: 0x6B1E0C55 gives 6B, 1E, 0C, 55. */
#define WORD_BYTES_BIG(w) WORD_BYTE(w, 24), WORD_BYTE(w, 16), WORD_BYTE(w, 8), WORD_BYTE(w, 0)
#if defined(_WIN32)
/* With the words 0x6B1E0C55 and 0x3A0D4F27 the first eight bytes are 55 0C 1E 6B, 0D 3A, 27 4F.
   Each half of the second word is reversed on its own, because a GUID stores them as two separate
   16-bit numbers. */
#define CLASS_ID_BYTES(l1, l2, l3, l4)                                                                        \
    {WORD_BYTE(l1, 0), WORD_BYTE(l1, 8), WORD_BYTE(l1, 16), WORD_BYTE(l1, 24), WORD_BYTE(l2, 16), WORD_BYTE(l2, 24), \
     WORD_BYTE(l2, 0), WORD_BYTE(l2, 8), WORD_BYTES_BIG(l3), WORD_BYTES_BIG(l4)}
#else
/* With the words 0x6B1E0C55 and 0x3A0D4F27 the first eight bytes are 6B 1E 0C 55 3A 0D 4F 27,
   which is the order of the GUID text. */
#define CLASS_ID_BYTES(l1, l2, l3, l4) {WORD_BYTES_BIG(l1), WORD_BYTES_BIG(l2), WORD_BYTES_BIG(l3), WORD_BYTES_BIG(l4)}
#endif
/* Expands the words macro before CLASS_ID_BYTES takes its four arguments. */
#define CLASS_ID(words) CLASS_ID_BYTES(words)

/* The macro comes from the header that the module shares with the product, so both sides agree on
   the class. It has to expand to four words separated by commas. */
static const unsigned char kProcessorCid[16] = CLASS_ID(HALVO2_FX_PROCESSOR_UID);
/* {6B1E0C55-3A0D-4F27-9E64-A8D2C3B47F19}: the controller class it names and
 * does not list */
#define CONTROLLER_UID 0x6B1E0C55, 0x3A0D4F27, 0x9E64A8D2, 0xC3B47F19
/* Handed out by getControllerClassId and recognised again in factoryCreateInstance, where it
   selects the journal line of the refusal. */
static const unsigned char kControllerCid[16] = CLASS_ID(CONTROLLER_UID);

/* ---- journal ---- */

/* Fixed storage: process() appends from the audio thread, which must not
 * allocate. A spin lock orders appends from several threads; a full journal
 * ends with the line "journal full". */
static char gJournal[16384];
/* Bytes in use, newlines included. The length, the full flag and the text change together and are
   read or written only between lockJournal and unlockJournal. */
static size_t gJournalLength;
static int gJournalFull;
static char gJournalLock;

/* Spins until the flag was clear. Acquire here pairs with release in unlockJournal, so the next
   holder sees the text and length that the last one wrote. The lock does not nest: calling
   journal() while holding it would spin forever. */
static void lockJournal(void)
{
    while (__atomic_test_and_set(&gJournalLock, __ATOMIC_ACQUIRE))
        ;
}

static void unlockJournal(void) { __atomic_clear(&gJournalLock, __ATOMIC_RELEASE); }

/* Appends one line and its newline, or the closing line when there is no room. Callers pass the
   text without a newline. */
static void journal(const char* line)
{
    static const char kFull[] = "journal full\n";
    const size_t length = strlen(line);
    lockJournal();
    if (!gJournalFull) {
        /* Keeps 13 bytes back for the closing line, so that it fits whenever it is needed. A line
           of 10 characters needs 24 bytes in all and is taken up to a length of 16360 in the
           buffer of 16384. */
        if (gJournalLength + length + 1 + (sizeof kFull - 1) <= sizeof gJournal) {
            memcpy(gJournal + gJournalLength, line, length);
            gJournalLength += length;
            gJournal[gJournalLength++] = '\n';
        }
        else {
            memcpy(gJournal + gJournalLength, kFull, sizeof kFull - 1);
            gJournalLength += sizeof kFull - 1;
            /* From here on each line is dropped, even a short one that would fit, so the closing
               line stays the last. */
            gJournalFull = 1;
        }
    }
    unlockJournal();
}

/* Writes the text, a space and the decimal number as one line, using stack buffers alone so that
   it allocates nothing. */
static void journalCount(const char* what, uint32_t count)
{
    char text[64];
    size_t at = strlen(what);
    /* Leaves room for the space, the 10 digits that a 32-bit number can have, and the terminator.
       A text of more than 51 characters is cut. */
    if (at > sizeof text - 13)
        at = sizeof text - 13;
    memcpy(text, what, at);
    text[at++] = ' ';
    char digits[12];
    int n = 0;
    /* The digits come out lowest first and are copied back in reverse: 120 is collected as 0, 2,
       1. The loop body runs at least once, so a count of zero is written as 0. */
    do {
        digits[n++] = (char)('0' + count % 10);
        count /= 10;
    } while (count != 0);
    while (n > 0)
        text[at++] = digits[--n];
    text[at] = '\0';
    journal(text);
}

/* ---- the binary structures it reads and fills (natural alignment, x64) ---- */

typedef struct PFactoryInfo {
    char vendor[64];
    char url[256];
    char email[128];
    int32_t flags;
} PFactoryInfo;
/* 64 + 256 + 128 characters and a 4-byte number, with no padding. The host allocates this
   structure and the module fills it, so a different size would mean writing to the wrong places. */
_Static_assert(sizeof(PFactoryInfo) == 452, "PFactoryInfo layout");

typedef struct PClassInfo {
    unsigned char cid[16];
    int32_t cardinality;
    char category[32];
    char name[64];
} PClassInfo;
/* 16 + 4 + 32 + 64 bytes, again without padding. */
_Static_assert(sizeof(PClassInfo) == 116, "PClassInfo layout");

typedef struct BusInfo {
    int32_t mediaType;
    int32_t direction;
    int32_t channelCount;
    uint16_t name[128];
    int32_t busType;
    uint32_t flags;
} BusInfo;
/* Three 4-byte numbers, 256 bytes of UTF-16 name and two more 4-byte numbers make 276. */
_Static_assert(sizeof(BusInfo) == 276, "BusInfo layout");

typedef struct ParameterInfo {
    uint32_t id;
    uint16_t title[128];
    uint16_t shortTitle[128];
    uint16_t units[128];
    int32_t stepCount;
    double defaultNormalizedValue;
    int32_t unitId;
    int32_t flags;
} ParameterInfo;
_Static_assert(sizeof(ParameterInfo) == 792, "ParameterInfo layout");
/* The ID and three texts of 256 bytes end at 772, and stepCount fills the gap to 776, so the
   double is aligned without padding. */
_Static_assert(offsetof(ParameterInfo, defaultNormalizedValue) == 776, "ParameterInfo layout");

typedef struct ProcessSetup {
    int32_t processMode;
    int32_t symbolicSampleSize;
    int32_t maxSamplesPerBlock;
    double sampleRate;
} ProcessSetup;
/* The three integers take 12 bytes. Four bytes of padding follow, because the double has to start
   at a multiple of 8. */
_Static_assert(sizeof(ProcessSetup) == 24, "ProcessSetup layout");

typedef struct AudioBusBuffers {
    int32_t numChannels;
    uint64_t silenceFlags;
    float** channelBuffers32;
} AudioBusBuffers;
/* Four bytes of padding stand between numChannels and the 64-bit flags. */
_Static_assert(sizeof(AudioBusBuffers) == 24, "AudioBusBuffers layout");

/* The host's parameter change objects, as seen through their vtables. */
typedef struct ParamValueQueue ParamValueQueue;
/* The host's object is called by slot position, so the order of these members is the interface.
   The names serve only this source. */
typedef struct ParamValueQueueVtbl {
    int32_t(MODULE_API* queryInterface)(ParamValueQueue* self, const char iid[16], void** obj);
    uint32_t(MODULE_API* addRef)(ParamValueQueue* self);
    uint32_t(MODULE_API* release)(ParamValueQueue* self);
    uint32_t(MODULE_API* getParameterId)(ParamValueQueue* self);
    int32_t(MODULE_API* getPointCount)(ParamValueQueue* self);
    int32_t(MODULE_API* getPoint)(ParamValueQueue* self, int32_t index, int32_t* sampleOffset, double* value);
    int32_t(MODULE_API* addPoint)(ParamValueQueue* self, int32_t sampleOffset, double value, int32_t* index);
} ParamValueQueueVtbl;
/* Catches a missing or surplus slot. Two slots that changed places would pass, so the order has to
   be checked by eye. */
_Static_assert(sizeof(ParamValueQueueVtbl) == 7 * sizeof(void*), "ParamValueQueue vtable slots");
struct ParamValueQueue {
    const ParamValueQueueVtbl* vtbl;
};

typedef struct ParameterChanges ParameterChanges;
typedef struct ParameterChangesVtbl {
    int32_t(MODULE_API* queryInterface)(ParameterChanges* self, const char iid[16], void** obj);
    uint32_t(MODULE_API* addRef)(ParameterChanges* self);
    uint32_t(MODULE_API* release)(ParameterChanges* self);
    int32_t(MODULE_API* getParameterCount)(ParameterChanges* self);
    ParamValueQueue*(MODULE_API* getParameterData)(ParameterChanges* self, int32_t index);
    /* The parameter ID goes in by address, not by value, and the position of the queue comes back
       through index. */
    ParamValueQueue*(MODULE_API* addParameterData)(ParameterChanges* self, const uint32_t* id, int32_t* index);
} ParameterChangesVtbl;
_Static_assert(sizeof(ParameterChangesVtbl) == 6 * sizeof(void*), "ParameterChanges vtable slots");
struct ParameterChanges {
    const ParameterChangesVtbl* vtbl;
};

typedef struct ProcessData {
    int32_t processMode;
    int32_t symbolicSampleSize;
    int32_t numSamples;
    int32_t numInputs;
    int32_t numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    ParameterChanges* inputParameterChanges;
    ParameterChanges* outputParameterChanges;
    void* inputEvents;
    void* outputEvents;
    void* processContext;
} ProcessData;
/* Five integers take 20 bytes, four bytes of padding bring the first pointer to 24, and seven
   pointers end at 80. */
_Static_assert(sizeof(ProcessData) == 80, "ProcessData layout");
/* These two offsets are checked separately because process() depends on both lists; a shifted
   member would make it call through the wrong pointer. */
_Static_assert(offsetof(ProcessData, inputParameterChanges) == 40, "ProcessData layout");
_Static_assert(offsetof(ProcessData, outputParameterChanges) == 48, "ProcessData layout");

enum { kAudio = 0, kEvent = 1, kInput = 0, kOutput = 1, kSample32 = 0 };
static const uint64_t kStereo = 0x3; /* L | R */
/* The parameter it reports: the peak of each processed block. */
static const uint32_t kPeakParameter = 1;

/* Widens a text to UTF-16 one character at a time, which is right for plain ASCII. The target must
   have 128 elements. */
static void copyText16(uint16_t* out, const char* text)
{
    size_t i = 0;
    /* Stops at 127 characters so that the terminator still fits; a longer text is cut. The cast
       through unsigned char keeps a byte above 127 from turning into a large 16-bit value by sign
       extension. */
    for (; i < 127 && text[i] != '\0'; ++i)
        out[i] = (uint16_t)(unsigned char)text[i];
    out[i] = 0;
}

/* ---- the plug-in object and its four faces ---- */

/* Each face is one vtable pointer inside the object; a face's functions get
 * the face's address and step back to the object with PLUGIN_OF. */
typedef struct ComponentFace {
    const struct ComponentVtbl* vtbl;
} ComponentFace;
typedef struct ProcessorFace {
    const struct ProcessorVtbl* vtbl;
} ProcessorFace;
typedef struct ControllerFace {
    const struct ControllerVtbl* vtbl;
} ControllerFace;
typedef struct ConnectionFace {
    const struct ConnectionVtbl* vtbl;
} ConnectionFace;

/* One object behind four interface pointers. With 8-byte pointers the faces lie at offsets 0, 8,
   16 and 24, and all four share the one reference count and the one state below them. */
typedef struct Plugin {
    ComponentFace component; /* also its FUnknown and plug-in base */
    ProcessorFace processor;
    ControllerFace controller;
    ConnectionFace connection;
    /* Changed by atomic operations alone once makePlugin has set it to 1, as references may come
       and go on several threads. */
    uint32_t references;
    /* Set once by the last release and never cleared. The object's memory stays in place, which is
       what lets a late call read this flag. */
    int destroyed;
    int initialized;
    /* This count and the next are plain numbers, so setProcessing and process must not run at the
       same time on one object. */
    uint32_t processCalls;
    uint32_t outputChangesWritten;
} Plugin;

/* For a processor face at address 0x1008 this subtracts 8 and gives the object at 0x1000. The
   member has to be the face that the pointer really is; with another one the result is off by the
   distance between the two. */
#define PLUGIN_OF(face, member) ((Plugin*)(void*)((char*)(face) - offsetof(Plugin, member)))

/* Returns the new count, or 0 and a journal line when the object is already gone. A late call does
   not revive it. */
static uint32_t pluginAddRef(Plugin* p)
{
    if (__atomic_load_n(&p->destroyed, __ATOMIC_ACQUIRE)) {
        journal("addRef after destruction");
        return 0;
    }
    return __atomic_add_fetch(&p->references, 1, __ATOMIC_RELAXED);
}

/* The shared release of all four faces. The object ends when the count reaches zero, whichever
   face the last reference was taken through. */
static uint32_t pluginRelease(Plugin* p)
{
    if (__atomic_load_n(&p->destroyed, __ATOMIC_ACQUIRE)) {
        journal("release after destruction");
        return 0;
    }
    /* Acquire and release order makes the work done by other threads before their own releases
       visible to the one that ends the object. */
    const uint32_t left = __atomic_sub_fetch(&p->references, 1, __ATOMIC_ACQ_REL);
    if (left == 0) {
        /* Journaled before the final line, so a host that forgot terminate leaves two lines in
           this order: destroyed while initialised, destroyed. */
        if (p->initialized)
            journal("destroyed while initialised");
        journal("destroyed");
        /* The slot is never reused, so that a late call still finds it. */
        __atomic_store_n(&p->destroyed, 1, __ATOMIC_RELEASE);
    }
    return left;
}

/* The one place where the four faces are tied to their interface IDs. It may be asked through any
   face and gives the same answer through each. */
static int32_t pluginQueryInterface(Plugin* p, const char iid[16], void** obj)
{
    if (obj == NULL)
        return INVALID_ARGUMENT;
    *obj = NULL;
    /* By now the out pointer is null, so each refusal from here on leaves the caller with null and
       not with an old value. */
    if (iid == NULL)
        return INVALID_ARGUMENT;
    /* The unknown interface always leads to the component face. COM identifies an object by that
       pointer, so it must be the same from every face. */
    if (memcmp(iid, kUnknownIid, 16) == 0 || memcmp(iid, kPluginBaseIid, 16) == 0 ||
        memcmp(iid, kComponentIid, 16) == 0)
        *obj = &p->component;
    else if (memcmp(iid, kAudioProcessorIid, 16) == 0)
        *obj = &p->processor;
    else if (memcmp(iid, kEditControllerIid, 16) == 0)
        *obj = &p->controller;
    else if (memcmp(iid, kConnectionPointIid, 16) == 0)
        *obj = &p->connection;
    else
        return NO_INTERFACE;
    /* Counted after the face is chosen; a refused ID has already returned and takes no reference. */
    pluginAddRef(p);
    return RESULT_OK;
}

/* IPluginBase, reached through the component and the controller face. A
 * second initialize is refused, as framework base classes do. */
static int32_t pluginInitialize(Plugin* p, void* context)
{
    (void)context;
    /* Written before the check, so a refused second call also shows in the journal. */
    journal("initialize");
    if (p->initialized)
        return RESULT_FALSE;
    p->initialized = 1;
    return RESULT_OK;
}

static int32_t pluginTerminate(Plugin* p)
{
    journal("terminate");
    /* Succeeds even when the object was not initialised; the journal line is what shows a surplus
       call. A later initialize is accepted again. */
    p->initialized = 0;
    return RESULT_OK;
}

/* ---- component face ---- */

typedef struct ComponentVtbl {
    /* The first three slots belong to FUnknown and the next two to the plug-in base; the
       component's own methods follow. A caller that knows only a base interface uses the same
       leading slots, so nothing may be inserted among them. */
    int32_t(MODULE_API* queryInterface)(ComponentFace* self, const char iid[16], void** obj);
    uint32_t(MODULE_API* addRef)(ComponentFace* self);
    uint32_t(MODULE_API* release)(ComponentFace* self);
    int32_t(MODULE_API* initialize)(ComponentFace* self, void* context);
    int32_t(MODULE_API* terminate)(ComponentFace* self);
    int32_t(MODULE_API* getControllerClassId)(ComponentFace* self, unsigned char classId[16]);
    int32_t(MODULE_API* setIoMode)(ComponentFace* self, int32_t mode);
    int32_t(MODULE_API* getBusCount)(ComponentFace* self, int32_t type, int32_t dir);
    int32_t(MODULE_API* getBusInfo)(ComponentFace* self, int32_t type, int32_t dir, int32_t index, BusInfo* bus);
    int32_t(MODULE_API* getRoutingInfo)(ComponentFace* self, void* in, void* out);
    int32_t(MODULE_API* activateBus)(ComponentFace* self, int32_t type, int32_t dir, int32_t index, unsigned char state);
    int32_t(MODULE_API* setActive)(ComponentFace* self, unsigned char state);
    int32_t(MODULE_API* setState)(ComponentFace* self, void* stream);
    int32_t(MODULE_API* getState)(ComponentFace* self, void* stream);
} ComponentVtbl;
_Static_assert(sizeof(ComponentVtbl) == 14 * sizeof(void*), "Component vtable slots");

/* The face functions do no work of their own here: they step back to the object and call the
   shared function, so that each face counts on the same references. */
static int32_t MODULE_API componentQueryInterface(ComponentFace* self, const char iid[16], void** obj)
{
    return pluginQueryInterface(PLUGIN_OF(self, component), iid, obj);
}
static uint32_t MODULE_API componentAddRef(ComponentFace* self) { return pluginAddRef(PLUGIN_OF(self, component)); }
static uint32_t MODULE_API componentRelease(ComponentFace* self) { return pluginRelease(PLUGIN_OF(self, component)); }
static int32_t MODULE_API componentInitialize(ComponentFace* self, void* context)
{
    return pluginInitialize(PLUGIN_OF(self, component), context);
}
static int32_t MODULE_API componentTerminate(ComponentFace* self) { return pluginTerminate(PLUGIN_OF(self, component)); }

static int32_t MODULE_API componentGetControllerClassId(ComponentFace* self, unsigned char classId[16])
{
    (void)self;
    if (classId == NULL)
        return INVALID_ARGUMENT;
    /* A host that passes this ID on to the factory gets a refusal and the journal line for the
       controller class. The controller is reached by asking the component for the edit controller
       interface instead. */
    memcpy(classId, kControllerCid, 16);
    return RESULT_OK;
}

static int32_t MODULE_API componentSetIoMode(ComponentFace* self, int32_t mode)
{
    (void)self;
    (void)mode;
    return RESULT_OK;
}

/* One stereo audio bus each way; no event buses. */
static int32_t MODULE_API componentGetBusCount(ComponentFace* self, int32_t type, int32_t dir)
{
    (void)self;
    /* Gives 1 for audio in either of the two directions and 0 for everything else.
       componentGetBusInfo and componentActivateBus use it as their validity check. */
    return type == kAudio && (dir == kInput || dir == kOutput) ? 1 : 0;
}

static int32_t MODULE_API componentGetBusInfo(ComponentFace* self, int32_t type, int32_t dir, int32_t index,
                                              BusInfo* bus)
{
    /* With one bus per direction the only valid index is 0. An event bus, or an unknown direction,
       has a count of 0 and is refused here. */
    if (bus == NULL || index != 0 || componentGetBusCount(self, type, dir) == 0)
        return INVALID_ARGUMENT;
    /* Cleared first, so the unused rest of the name holds zeros and not what the host had in its
       memory. */
    memset(bus, 0, sizeof *bus);
    bus->mediaType = type;
    bus->direction = dir;
    bus->channelCount = 2;
    copyText16(bus->name, dir == kInput ? "Stereo In" : "Stereo Out");
    bus->busType = 0; /* main */
    bus->flags = 1;   /* active by default */
    return RESULT_OK;
}

static int32_t MODULE_API componentGetRoutingInfo(ComponentFace* self, void* in, void* out)
{
    (void)self;
    (void)in;
    (void)out;
    return NOT_IMPLEMENTED;
}

static int32_t MODULE_API componentActivateBus(ComponentFace* self, int32_t type, int32_t dir, int32_t index,
                                               unsigned char state)
{
    (void)state;
    /* A valid bus is accepted and the requested state is dropped: process() passes audio through
       whether or not the host activated the bus. */
    return index == 0 && componentGetBusCount(self, type, dir) == 1 ? RESULT_OK : INVALID_ARGUMENT;
}

static int32_t MODULE_API componentSetActive(ComponentFace* self, unsigned char state)
{
    (void)self;
    /* The order of calls is not enforced, and a repeated state is written again. Whether the host
       kept to the right order is for the test to read from the journal. */
    journal(state ? "setActive 1" : "setActive 0");
    return RESULT_OK;
}

static int32_t MODULE_API componentSetState(ComponentFace* self, void* stream)
{
    (void)self;
    (void)stream;
    /* The stream is never touched, so it may be null or at any position; the plug-in has no state
       to restore. */
    return RESULT_OK;
}

static int32_t MODULE_API componentGetState(ComponentFace* self, void* stream)
{
    (void)self;
    (void)stream;
    return RESULT_OK;
}

/* Each function is assigned by member name, so the order here is free and the struct fixes the
   slot. A member left out would become a null pointer that the host would call. */
static const ComponentVtbl kComponentVtbl = {
    .queryInterface = componentQueryInterface,
    .addRef = componentAddRef,
    .release = componentRelease,
    .initialize = componentInitialize,
    .terminate = componentTerminate,
    .getControllerClassId = componentGetControllerClassId,
    .setIoMode = componentSetIoMode,
    .getBusCount = componentGetBusCount,
    .getBusInfo = componentGetBusInfo,
    .getRoutingInfo = componentGetRoutingInfo,
    .activateBus = componentActivateBus,
    .setActive = componentSetActive,
    .setState = componentSetState,
    .getState = componentGetState,
};

/* ---- audio processor face ---- */

typedef struct ProcessorVtbl {
    /* The audio processor does not derive from the plug-in base, so its own methods start right
       after the three FUnknown slots, with no initialize or terminate. */
    int32_t(MODULE_API* queryInterface)(ProcessorFace* self, const char iid[16], void** obj);
    uint32_t(MODULE_API* addRef)(ProcessorFace* self);
    uint32_t(MODULE_API* release)(ProcessorFace* self);
    int32_t(MODULE_API* setBusArrangements)(ProcessorFace* self, uint64_t* inputs, int32_t numIns, uint64_t* outputs,
                                            int32_t numOuts);
    int32_t(MODULE_API* getBusArrangement)(ProcessorFace* self, int32_t dir, int32_t index, uint64_t* arrangement);
    int32_t(MODULE_API* canProcessSampleSize)(ProcessorFace* self, int32_t symbolicSampleSize);
    uint32_t(MODULE_API* getLatencySamples)(ProcessorFace* self);
    int32_t(MODULE_API* setupProcessing)(ProcessorFace* self, ProcessSetup* setup);
    int32_t(MODULE_API* setProcessing)(ProcessorFace* self, unsigned char state);
    int32_t(MODULE_API* process)(ProcessorFace* self, ProcessData* data);
    uint32_t(MODULE_API* getTailSamples)(ProcessorFace* self);
} ProcessorVtbl;
/* Three FUnknown slots and eight of the processor's own. */
_Static_assert(sizeof(ProcessorVtbl) == 11 * sizeof(void*), "Processor vtable slots");

static int32_t MODULE_API processorQueryInterface(ProcessorFace* self, const char iid[16], void** obj)
{
    return pluginQueryInterface(PLUGIN_OF(self, processor), iid, obj);
}
static uint32_t MODULE_API processorAddRef(ProcessorFace* self) { return pluginAddRef(PLUGIN_OF(self, processor)); }
static uint32_t MODULE_API processorRelease(ProcessorFace* self) { return pluginRelease(PLUGIN_OF(self, processor)); }

/* Stereo in and stereo out only. */
static int32_t MODULE_API processorSetBusArrangements(ProcessorFace* self, uint64_t* inputs, int32_t numIns,
                                                      uint64_t* outputs, int32_t numOuts)
{
    (void)self;
    /* The counts and pointers are tested before the arrays are read. Nothing is stored on success,
       because the buses are stereo from the start and stay so after a refusal. */
    if (numIns == 1 && numOuts == 1 && inputs != NULL && outputs != NULL && inputs[0] == kStereo &&
        outputs[0] == kStereo)
        return RESULT_OK;
    return RESULT_FALSE;
}

static int32_t MODULE_API processorGetBusArrangement(ProcessorFace* self, int32_t dir, int32_t index,
                                                     uint64_t* arrangement)
{
    (void)self;
    /* Answers stereo for bus 0 in both directions, in line with what componentGetBusInfo reports. */
    if (arrangement == NULL || index != 0 || (dir != kInput && dir != kOutput))
        return INVALID_ARGUMENT;
    *arrangement = kStereo;
    return RESULT_OK;
}

static int32_t MODULE_API processorCanProcessSampleSize(ProcessorFace* self, int32_t symbolicSampleSize)
{
    (void)self;
    return symbolicSampleSize == kSample32 ? RESULT_OK : RESULT_FALSE;
}

static uint32_t MODULE_API processorGetLatencySamples(ProcessorFace* self)
{
    (void)self;
    /* passThrough writes each sample in the same call that brings it, so there is no delay to
       report. */
    return 0;
}

static int32_t MODULE_API processorSetupProcessing(ProcessorFace* self, ProcessSetup* setup)
{
    (void)self;
    /* Only the sample size is judged. Block length and sample rate are neither checked nor kept,
       as nothing here depends on them. */
    return setup != NULL && setup->symbolicSampleSize == kSample32 ? RESULT_OK : RESULT_FALSE;
}

/* Counts the process calls of each processing run, journaled when it ends. */
static int32_t MODULE_API processorSetProcessing(ProcessorFace* self, unsigned char state)
{
    Plugin* p = PLUGIN_OF(self, processor);
    journal(state ? "setProcessing 1" : "setProcessing 0");
    /* A start clears the counts and a stop writes them, so each run reports its own numbers: three
       good blocks give "process calls 3" and "output changes written 3". Calls made before the
       start are dropped from the count, and a second stop without a start repeats the last
       numbers. */
    if (state) {
        p->processCalls = 0;
        p->outputChangesWritten = 0;
    }
    else {
        journalCount("process calls", p->processCalls);
        journalCount("output changes written", p->outputChangesWritten);
    }
    return RESULT_OK;
}

/* Reads every point of every queue the host passes in, as a plug-in
 * applying automation does. */
static void readInputChanges(ParameterChanges* changes)
{
    const int32_t count = changes->vtbl->getParameterCount(changes);
    for (int32_t i = 0; i < count; ++i) {
        ParamValueQueue* queue = changes->vtbl->getParameterData(changes, i);
        /* The host promised count queues. A gap is journaled and the loop goes on, so the queues
           after it are still read. */
        if (queue == NULL) {
            journal("input parameter changes without a listed queue");
            continue;
        }
        const int32_t points = queue->vtbl->getPointCount(queue);
        for (int32_t k = 0; k < points; ++k) {
            /* Given values before the call, so they are defined even if getPoint fails. The points
               are read and then dropped: the aim is to use the host's list as a real plug-in
               would, not to change the sound. */
            int32_t offset = 0;
            double value = 0.0;
            queue->vtbl->getPoint(queue, k, &offset, &value);
        }
    }
}

/* Output = input on the main bus; output channels without an input are
 * silent. Returns the block's peak. */
static float passThrough(const ProcessData* data)
{
    /* In these cases the outputs are left as they are and the peak is 0. The number of samples
       must be positive here, as it is turned into an unsigned byte count below. */
    if (data->numOutputs < 1 || data->outputs == NULL || data->numSamples <= 0 ||
        data->symbolicSampleSize != kSample32)
        return 0.0f;
    const AudioBusBuffers* in = data->numInputs >= 1 ? data->inputs : NULL;
    AudioBusBuffers* out = &data->outputs[0];
    const size_t bytes = sizeof(float) * (size_t)data->numSamples;
    float peak = 0.0f;
    for (int32_t c = 0; c < out->numChannels; ++c) {
        float* to = out->channelBuffers32[c];
        /* Null when there is no input bus or it has fewer channels than the output: with mono in
           and stereo out, channel 0 is copied and channel 1 is cleared. */
        const float* from = in != NULL && c < in->numChannels ? in->channelBuffers32[c] : NULL;
        /* A channel without a buffer is skipped and has no part in the peak. */
        if (to == NULL)
            continue;
        if (from == NULL) {
            memset(to, 0, bytes);
            continue;
        }
        /* A host may give the same buffer for input and output, and then there is nothing to copy.
           memmove also allows buffers that overlap in part. */
        if (to != from)
            memmove(to, from, bytes);
        /* Measured on the output after the copy. Samples of 0.2 and -0.7 give a peak of 0.7. A NaN
           compares false and leaves the peak as it was. */
        for (int32_t s = 0; s < data->numSamples; ++s) {
            const float v = to[s] < 0 ? -to[s] : to[s];
            if (v > peak)
                peak = v;
        }
    }
    /* Without an input bus the output was cleared, so all bits are set and each channel is marked
       silent. Otherwise the input's marks are handed on with its samples. */
    out->silenceFlags = in != NULL ? in->silenceFlags : ~(uint64_t)0;
    return peak;
}

/* The block's peak as one point of the peak parameter at offset 0. */
static void writePeak(Plugin* p, ParameterChanges* changes, float peak)
{
    /* The queue belongs to the host: it is used within this call and neither kept nor released. */
    int32_t index = -1;
    ParamValueQueue* queue = changes->vtbl->addParameterData(changes, &kPeakParameter, &index);
    if (queue == NULL) {
        journal("output parameter changes gave no queue");
        return;
    }
    int32_t point = -1;
    /* Parameter values run from 0 to 1, so a block that peaks at 1.5 is reported as 1.0. The lower
       end needs no check, as the peak starts at 0 and only rises. */
    if (queue->vtbl->addPoint(queue, 0, peak > 1.0f ? 1.0 : (double)peak, &point) != RESULT_OK) {
        journal("output queue refused the point");
        return;
    }
    /* Reached only when the host took the point. A count below the process calls in the journal
       therefore means that some blocks lost their output change, and the lines before it say why. */
    ++p->outputChangesWritten;
}

static int32_t MODULE_API processorProcess(ProcessorFace* self, ProcessData* data)
{
    Plugin* p = PLUGIN_OF(self, processor);
    if (data == NULL)
        return INVALID_ARGUMENT;
    /* Counted once the data pointer is known to be there, before any work. A block without a
       parameter list or without audio still counts. */
    ++p->processCalls;
    /* Checked, so that a missing list shows in the journal rather than as a
     * crash of the test; framework plug-ins simply use them. */
    if (data->inputParameterChanges == NULL)
        journal("process without input parameter changes");
    else
        readInputChanges(data->inputParameterChanges);
    /* The audio goes between the two lists because the output change carries the peak that this
       call returns. */
    const float peak = passThrough(data);
    if (data->outputParameterChanges == NULL)
        journal("process without output parameter changes");
    else
        writePeak(p, data->outputParameterChanges, peak);
    return RESULT_OK;
}

static uint32_t MODULE_API processorGetTailSamples(ProcessorFace* self)
{
    (void)self;
    return 0;
}

static const ProcessorVtbl kProcessorVtbl = {
    .queryInterface = processorQueryInterface,
    .addRef = processorAddRef,
    .release = processorRelease,
    .setBusArrangements = processorSetBusArrangements,
    .getBusArrangement = processorGetBusArrangement,
    .canProcessSampleSize = processorCanProcessSampleSize,
    .getLatencySamples = processorGetLatencySamples,
    .setupProcessing = processorSetupProcessing,
    .setProcessing = processorSetProcessing,
    .process = processorProcess,
    .getTailSamples = processorGetTailSamples,
};

/* ---- edit controller face ---- */

typedef struct ControllerVtbl {
    /* The edit controller derives from the plug-in base, so initialize and terminate follow the
       FUnknown slots, as on the component face. Both faces act on the same object and the same
       initialised state. */
    int32_t(MODULE_API* queryInterface)(ControllerFace* self, const char iid[16], void** obj);
    uint32_t(MODULE_API* addRef)(ControllerFace* self);
    uint32_t(MODULE_API* release)(ControllerFace* self);
    int32_t(MODULE_API* initialize)(ControllerFace* self, void* context);
    int32_t(MODULE_API* terminate)(ControllerFace* self);
    int32_t(MODULE_API* setComponentState)(ControllerFace* self, void* stream);
    int32_t(MODULE_API* setState)(ControllerFace* self, void* stream);
    int32_t(MODULE_API* getState)(ControllerFace* self, void* stream);
    int32_t(MODULE_API* getParameterCount)(ControllerFace* self);
    int32_t(MODULE_API* getParameterInfo)(ControllerFace* self, int32_t index, ParameterInfo* info);
    int32_t(MODULE_API* getParamStringByValue)(ControllerFace* self, uint32_t id, double value, uint16_t text[128]);
    int32_t(MODULE_API* getParamValueByString)(ControllerFace* self, uint32_t id, uint16_t* text, double* value);
    double(MODULE_API* normalizedParamToPlain)(ControllerFace* self, uint32_t id, double value);
    double(MODULE_API* plainParamToNormalized)(ControllerFace* self, uint32_t id, double value);
    double(MODULE_API* getParamNormalized)(ControllerFace* self, uint32_t id);
    int32_t(MODULE_API* setParamNormalized)(ControllerFace* self, uint32_t id, double value);
    int32_t(MODULE_API* setComponentHandler)(ControllerFace* self, void* handler);
    void*(MODULE_API* createView)(ControllerFace* self, const char* name);
} ControllerVtbl;
/* Three FUnknown slots, two of the plug-in base and thirteen of the controller's own. */
_Static_assert(sizeof(ControllerVtbl) == 18 * sizeof(void*), "Controller vtable slots");

static int32_t MODULE_API controllerQueryInterface(ControllerFace* self, const char iid[16], void** obj)
{
    return pluginQueryInterface(PLUGIN_OF(self, controller), iid, obj);
}
static uint32_t MODULE_API controllerAddRef(ControllerFace* self) { return pluginAddRef(PLUGIN_OF(self, controller)); }
static uint32_t MODULE_API controllerRelease(ControllerFace* self)
{
    return pluginRelease(PLUGIN_OF(self, controller));
}
static int32_t MODULE_API controllerInitialize(ControllerFace* self, void* context)
{
    /* Shares its state with the component face: a host that initialises both faces gets
       RESULT_FALSE on the second call, and the journal shows the line twice. */
    return pluginInitialize(PLUGIN_OF(self, controller), context);
}
static int32_t MODULE_API controllerTerminate(ControllerFace* self)
{
    return pluginTerminate(PLUGIN_OF(self, controller));
}

/* Fills three slots of the table, setComponentState, setState and getState, which have the same
   signature. It reports success without reading or writing the stream. */
static int32_t MODULE_API controllerStream(ControllerFace* self, void* stream)
{
    (void)self;
    (void)stream;
    return RESULT_OK;
}

/* One read-only parameter: the output peak. */
static int32_t MODULE_API controllerGetParameterCount(ControllerFace* self)
{
    (void)self;
    return 1;
}

static int32_t MODULE_API controllerGetParameterInfo(ControllerFace* self, int32_t index, ParameterInfo* info)
{
    (void)self;
    if (info == NULL || index != 0)
        return INVALID_ARGUMENT;
    /* Clearing the structure also sets the units to an empty text and the step count, default
       value and unit to 0. */
    memset(info, 0, sizeof *info);
    info->id = kPeakParameter;
    copyText16(info->title, "Output Peak");
    copyText16(info->shortTitle, "Peak");
    info->flags = 1 << 1; /* read-only */
    return RESULT_OK;
}

static int32_t MODULE_API controllerGetParamStringByValue(ControllerFace* self, uint32_t id, double value,
                                                          uint16_t text[128])
{
    (void)self;
    (void)id;
    (void)value;
    /* Leaves an empty text for a host that shows the buffer without looking at the result. */
    if (text != NULL)
        text[0] = 0;
    return NOT_IMPLEMENTED;
}

static int32_t MODULE_API controllerGetParamValueByString(ControllerFace* self, uint32_t id, uint16_t* text,
                                                          double* value)
{
    (void)self;
    (void)id;
    (void)text;
    (void)value;
    return NOT_IMPLEMENTED;
}

/* Used for both directions of the conversion: the plain value is the normalized one, so 0.5 stays
   0.5 and a round trip changes nothing. */
static double MODULE_API controllerSameValue(ControllerFace* self, uint32_t id, double value)
{
    (void)self;
    (void)id;
    return value;
}

static double MODULE_API controllerGetParamNormalized(ControllerFace* self, uint32_t id)
{
    (void)self;
    (void)id;
    /* The object does not keep the peak. It reaches the host only through the output parameter
       changes of process(). */
    return 0.0;
}

static int32_t MODULE_API controllerSetParamNormalized(ControllerFace* self, uint32_t id, double value)
{
    (void)self;
    (void)id;
    (void)value;
    /* The one parameter is read-only, so a change from the host is refused and nothing is stored. */
    return RESULT_FALSE;
}

static int32_t MODULE_API controllerSetComponentHandler(ControllerFace* self, void* handler)
{
    (void)self;
    (void)handler;
    /* The handler is neither kept nor given a reference, so the host may drop it at any time after
       this call. */
    return RESULT_OK;
}

static void* MODULE_API controllerCreateView(ControllerFace* self, const char* name)
{
    (void)self;
    (void)name;
    /* Null tells the host that there is no editor to open. */
    return NULL;
}

static const ControllerVtbl kControllerVtbl = {
    .queryInterface = controllerQueryInterface,
    .addRef = controllerAddRef,
    .release = controllerRelease,
    .initialize = controllerInitialize,
    .terminate = controllerTerminate,
    .setComponentState = controllerStream,
    .setState = controllerStream,
    .getState = controllerStream,
    .getParameterCount = controllerGetParameterCount,
    .getParameterInfo = controllerGetParameterInfo,
    .getParamStringByValue = controllerGetParamStringByValue,
    .getParamValueByString = controllerGetParamValueByString,
    .normalizedParamToPlain = controllerSameValue,
    .plainParamToNormalized = controllerSameValue,
    .getParamNormalized = controllerGetParamNormalized,
    .setParamNormalized = controllerSetParamNormalized,
    .setComponentHandler = controllerSetComponentHandler,
    .createView = controllerCreateView,
};

/* ---- connection point face ---- */

typedef struct ConnectionVtbl {
    int32_t(MODULE_API* queryInterface)(ConnectionFace* self, const char iid[16], void** obj);
    uint32_t(MODULE_API* addRef)(ConnectionFace* self);
    uint32_t(MODULE_API* release)(ConnectionFace* self);
    int32_t(MODULE_API* connect)(ConnectionFace* self, void* other);
    int32_t(MODULE_API* disconnect)(ConnectionFace* self, void* other);
    int32_t(MODULE_API* notify)(ConnectionFace* self, void* message);
} ConnectionVtbl;
/* Three FUnknown slots and three of the connection point's own. */
_Static_assert(sizeof(ConnectionVtbl) == 6 * sizeof(void*), "Connection vtable slots");

static int32_t MODULE_API connectionQueryInterface(ConnectionFace* self, const char iid[16], void** obj)
{
    return pluginQueryInterface(PLUGIN_OF(self, connection), iid, obj);
}
static uint32_t MODULE_API connectionAddRef(ConnectionFace* self) { return pluginAddRef(PLUGIN_OF(self, connection)); }
static uint32_t MODULE_API connectionRelease(ConnectionFace* self)
{
    return pluginRelease(PLUGIN_OF(self, connection));
}

/* True when other is one of p's own faces. */
static int isOwnFace(const Plugin* p, const void* other)
{
    /* Compares addresses only. A host that puts an object of its own in between passes none of the
       four, so that connection is journaled as an ordinary one. */
    return other == &p->component || other == &p->processor || other == &p->controller || other == &p->connection;
}

static int32_t MODULE_API connectionConnect(ConnectionFace* self, void* other)
{
    /* With component and controller in one object, a host that joins the two without checking
       hands the object one of its own faces. The journal keeps that case apart, while the call
       succeeds either way. The other object is not stored and gets no reference. */
    const int own = isOwnFace(PLUGIN_OF(self, connection), other);
    journal(own ? "connect to itself" : "connect");
    return RESULT_OK;
}

static int32_t MODULE_API connectionDisconnect(ConnectionFace* self, void* other)
{
    /* Does not compare with what was connected earlier, as nothing was kept. Pairing the two lines
       is up to the test. */
    const int own = isOwnFace(PLUGIN_OF(self, connection), other);
    journal(own ? "disconnect from itself" : "disconnect");
    return RESULT_OK;
}

static int32_t MODULE_API connectionNotify(ConnectionFace* self, void* message)
{
    (void)self;
    (void)message;
    /* Messages are accepted and dropped without a journal line. */
    return RESULT_OK;
}

static const ConnectionVtbl kConnectionVtbl = {
    .queryInterface = connectionQueryInterface,
    .addRef = connectionAddRef,
    .release = connectionRelease,
    .connect = connectionConnect,
    .disconnect = connectionDisconnect,
    .notify = connectionNotify,
};

/* Objects live in fixed slots that are never reused, so that a call after
 * the last release is journaled instead of reading freed memory. */
static Plugin gPlugins[32];
/* Counts the requests, including those refused after the slots ran out, and never goes down. The
   module can make 32 objects for each time it is loaded. */
static uint32_t gPluginsMade;

static Plugin* makePlugin(void)
{
    /* The atomic step gives each caller its own number, so two threads never fill the same slot.
       Numbers 0 to 31 are slots; from 32 on the answer is null. */
    const uint32_t slot = __atomic_fetch_add(&gPluginsMade, 1, __ATOMIC_RELAXED);
    if (slot >= sizeof gPlugins / sizeof gPlugins[0])
        return NULL;
    Plugin* p = &gPlugins[slot];
    memset(p, 0, sizeof *p);
    p->component.vtbl = &kComponentVtbl;
    p->processor.vtbl = &kProcessorVtbl;
    p->controller.vtbl = &kControllerVtbl;
    p->connection.vtbl = &kConnectionVtbl;
    /* This reference belongs to the caller of makePlugin. factoryCreateInstance gives it up once
       the host has its own. */
    p->references = 1;
    return p;
}

/* ---- the factory ---- */

typedef struct Factory Factory;
/* The class and interface IDs in createInstance are typed as char pointers but are 16 raw bytes
   without a terminator, so they must be compared by length and never as strings. */
typedef struct FactoryVtbl {
    int32_t(MODULE_API* queryInterface)(Factory* self, const char iid[16], void** obj);
    uint32_t(MODULE_API* addRef)(Factory* self);
    uint32_t(MODULE_API* release)(Factory* self);
    int32_t(MODULE_API* getFactoryInfo)(Factory* self, PFactoryInfo* info);
    int32_t(MODULE_API* countClasses)(Factory* self);
    int32_t(MODULE_API* getClassInfo)(Factory* self, int32_t index, PClassInfo* info);
    int32_t(MODULE_API* createInstance)(Factory* self, const char* cid, const char* iid, void** obj);
} FactoryVtbl;
_Static_assert(sizeof(FactoryVtbl) == 7 * sizeof(void*), "Factory vtable slots");
struct Factory {
    const FactoryVtbl* vtbl;
    uint32_t references;
};

static uint32_t MODULE_API factoryAddRef(Factory* self)
{
    return __atomic_add_fetch(&self->references, 1, __ATOMIC_RELAXED);
}

static uint32_t MODULE_API factoryRelease(Factory* self)
{
    /* Reaching zero frees nothing, as the factory is a static object. It works again as soon as
       GetPluginFactory adds a reference. */
    return __atomic_sub_fetch(&self->references, 1, __ATOMIC_ACQ_REL);
}

static int32_t MODULE_API factoryQueryInterface(Factory* self, const char iid[16], void** obj)
{
    if (obj == NULL)
        return INVALID_ARGUMENT;
    /* A null ID is not read; it falls through to the refusal, which sets the out pointer to null
       like an unknown ID does. */
    if (iid != NULL && (memcmp(iid, kFactoryIid, 16) == 0 || memcmp(iid, kUnknownIid, 16) == 0)) {
        factoryAddRef(self);
        *obj = self;
        return RESULT_OK;
    }
    *obj = NULL;
    return NO_INTERFACE;
}

static int32_t MODULE_API factoryGetFactoryInfo(Factory* self, PFactoryInfo* info)
{
    (void)self;
    if (info == NULL)
        return INVALID_ARGUMENT;
    /* The web address, the mail address and the flags stay zero, so the host reads empty texts. */
    memset(info, 0, sizeof *info);
    strcpy(info->vendor, "Halvo test modules");
    return RESULT_OK;
}

static int32_t MODULE_API factoryCountClasses(Factory* self)
{
    (void)self;
    return 1;
}

static int32_t MODULE_API factoryGetClassInfo(Factory* self, int32_t index, PClassInfo* info)
{
    (void)self;
    if (info == NULL || index != 0)
        return INVALID_ARGUMENT;
    memset(info, 0, sizeof *info);
    /* The host passes these same bytes back to createInstance, which compares them with the same
       table. */
    memcpy(info->cid, kProcessorCid, 16);
    info->cardinality = 0x7FFFFFFF;
    strcpy(info->category, "Audio Module Class");
    strcpy(info->name, "Halvo 2 FX");
    return RESULT_OK;
}

/* Makes the listed class and answers iid on it; the controller class that
 * getControllerClassId names is refused like any unknown class. */
static int32_t MODULE_API factoryCreateInstance(Factory* self, const char* cid, const char* iid, void** obj)
{
    (void)self;
    if (obj == NULL)
        return INVALID_ARGUMENT;
    *obj = NULL;
    if (cid == NULL || iid == NULL)
        return INVALID_ARGUMENT;
    /* All 16 bytes have to match. The journal line is chosen by a second comparison, but both
       kinds of refusal return the same code. */
    if (memcmp(cid, kProcessorCid, 16) != 0) {
        journal(memcmp(cid, kControllerCid, 16) == 0 ? "createInstance refused: controller class"
                                                     : "createInstance refused: unknown class");
        return NO_INTERFACE;
    }
    Plugin* p = makePlugin();
    /* All slots are used up. No "created" line is written, so the created and destroyed lines in
       the journal still pair up. */
    if (p == NULL)
        return OUT_OF_MEMORY;
    journal("created");
    /* The new object starts with a count of 1. A known interface raises it to 2 and the release
       below brings it back to 1, which is the host's. An unknown one leaves it at 1, so the
       release ends the object: the journal shows created and then destroyed, and the host gets a
       null pointer. */
    const int32_t result = pluginQueryInterface(p, iid, obj);
    pluginRelease(p); /* the made reference; a refused iid destroys it */
    return result;
}

static const FactoryVtbl kFactoryVtbl = {
    .queryInterface = factoryQueryInterface,
    .addRef = factoryAddRef,
    .release = factoryRelease,
    .getFactoryInfo = factoryGetFactoryInfo,
    .countClasses = factoryCountClasses,
    .getClassInfo = factoryGetClassInfo,
    .createInstance = factoryCreateInstance,
};
/* Starts with no references, as the module holds none itself; each call of GetPluginFactory adds
   one for its caller. */
static Factory gFactory = {&kFactoryVtbl, 0};

/* ---- exports ---- */

/* The factory with one reference for the caller. */
MODULE_EXPORT Factory* MODULE_API GetPluginFactory(void)
{
    factoryAddRef(&gFactory);
    return &gFactory;
}

/* C++ bool on x64: one byte, true 1. */
MODULE_EXPORT unsigned char MODULE_API InitDll(void) { return 1; }
/* Has nothing to undo: the journal and the objects are static and last until the library is
   unloaded. A test therefore has to read the journal before that. */
MODULE_EXPORT unsigned char MODULE_API ExitDll(void) { return 1; }

/* Copies the journal so far (one step a line, not NUL-terminated) into out,
 * at most size bytes, and returns its whole length. Any thread. */
MODULE_EXPORT size_t MODULE_API HalvoTestModuleJournal(char* out, size_t size)
{
    lockJournal();
    /* Taken under the same lock as the copy, so length and text belong together. A caller may pass
       null to learn the length first; a result above size means that the copy was cut. The journal
       can grow between two calls, so a second call may return more than the first. */
    const size_t length = gJournalLength;
    if (out != NULL)
        memcpy(out, gJournal, length < size ? length : size);
    unlockJournal();
    return length;
}

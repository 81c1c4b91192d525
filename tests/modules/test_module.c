/* A stand-in VST3 module for the loader tests, written in C against the raw
 * binary layout (vtable of function pointers, literal interface ID bytes) so
 * that a layout mistake in our C++ headers or in the loader shows. One source,
 * one library per fault (TEST_MODULE_* below). Every step it sees is appended
 * as a line to the journal file named by HALVO_TEST_JOURNAL when it was
 * loaded, so a test can follow it across unloads and processes:
 *   attach | InitDll | ExitDll | GetPluginFactory | addRef N | release N | detach */
#include <stdint.h>
#include <string.h>

#if defined(_WIN32)
#include <windows.h>
#define MODULE_EXPORT __declspec(dllexport)
#define MODULE_API __stdcall
#define NO_INTERFACE ((int32_t)0x80004002L)
/* {7A4D811C-5211-4A1F-AED9-D2EE0B43BF9F}, COM byte order */
static const unsigned char kFactoryIid[16] = {0x1C, 0x81, 0x4D, 0x7A, 0x11, 0x52, 0x1F, 0x4A,
                                              0xAE, 0xD9, 0xD2, 0xEE, 0x0B, 0x43, 0xBF, 0x9F};
#else
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#define MODULE_EXPORT __attribute__((visibility("default")))
#define MODULE_API
#define NO_INTERFACE ((int32_t)-1)
static const unsigned char kFactoryIid[16] = {0x7A, 0x4D, 0x81, 0x1C, 0x52, 0x11, 0x4A, 0x1F,
                                              0xAE, 0xD9, 0xD2, 0xEE, 0x0B, 0x43, 0xBF, 0x9F};
#endif
/* {00000000-0000-0000-C000-000000000046}: the same bytes in both orders */
static const unsigned char kUnknownIid[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};

/* Which module this is: exactly one of these is defined by the build. */
#if !defined(TEST_MODULE_GOOD) && !defined(TEST_MODULE_BARE) && !defined(TEST_MODULE_NO_FACTORY_EXPORT) && \
    !defined(TEST_MODULE_INIT_FAILS) && !defined(TEST_MODULE_NULL_FACTORY) && !defined(TEST_MODULE_NO_INTERFACE)
#error "define one TEST_MODULE_* variant"
#endif
#if !defined(TEST_MODULE_BARE)
#define HAS_INIT_EXIT 1 /* exports InitDll and ExitDll */
#endif

/* ---- journal ---- */

/* Read once at load, so that without a journal every step costs next to
 * nothing (the benchmark calls addRef in its loop). */
static char gJournalPath[1024];

static void findJournal(void)
{
#if defined(_WIN32)
    DWORD n = GetEnvironmentVariableA("HALVO_TEST_JOURNAL", gJournalPath, sizeof gJournalPath);
    if (n == 0 || n >= sizeof gJournalPath)
        gJournalPath[0] = '\0';
#else
    const char* path = getenv("HALVO_TEST_JOURNAL");
    size_t length = path != NULL ? strlen(path) : 0;
    if (length >= sizeof gJournalPath)
        length = 0;
    memcpy(gJournalPath, path != NULL ? path : "", length);
    gJournalPath[length] = '\0';
#endif
}

static void journal(const char* line)
{
    if (gJournalPath[0] == '\0')
        return;
    char text[64];
    size_t length = strlen(line);
    if (length > sizeof text - 2)
        length = sizeof text - 2;
    memcpy(text, line, length);
    text[length++] = '\n';
#if defined(_WIN32)
    /* Win32 calls only: this also runs inside DllMain. */
    HANDLE file = CreateFileA(gJournalPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              NULL, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, text, (DWORD)length, &written, NULL);
    CloseHandle(file);
#else
    int fd = open(gJournalPath, O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (fd < 0)
        return;
    ssize_t written = write(fd, text, length);
    (void)written;
    close(fd);
#endif
}

static void journalCount(const char* what, uint32_t count)
{
    if (gJournalPath[0] == '\0')
        return;
    char text[32];
    size_t at = strlen(what);
    memcpy(text, what, at);
    text[at++] = ' ';
    char digits[12];
    int n = 0;
    do {
        digits[n++] = (char)('0' + count % 10);
        count /= 10;
    } while (count != 0);
    while (n > 0)
        text[at++] = digits[--n];
    text[at] = '\0';
    journal(text);
}

/* ---- the factory: IPluginClassFactory's vtable, slot by slot ---- */

typedef struct Factory Factory;
typedef struct FactoryVtbl {
    /* FUnknown */
    int32_t(MODULE_API* queryInterface)(Factory* self, const char iid[16], void** obj);
    uint32_t(MODULE_API* addRef)(Factory* self);
    uint32_t(MODULE_API* release)(Factory* self);
    /* IPluginClassFactory */
    int32_t(MODULE_API* getFactoryInfo)(Factory* self, void* info);
    int32_t(MODULE_API* countClasses)(Factory* self);
    int32_t(MODULE_API* getClassInfo)(Factory* self, int32_t index, void* info);
    int32_t(MODULE_API* createInstance)(Factory* self, const char* cid, const char* iid, void** obj);
} FactoryVtbl;
struct Factory {
    const FactoryVtbl* vtbl;
    uint32_t references;
};

static uint32_t MODULE_API factoryAddRef(Factory* self)
{
    uint32_t count = ++self->references;
    journalCount("addRef", count);
    return count;
}

static uint32_t MODULE_API factoryRelease(Factory* self)
{
    uint32_t count = --self->references;
    journalCount("release", count);
    return count;
}

static int32_t MODULE_API factoryQueryInterface(Factory* self, const char iid[16], void** obj)
{
#if !defined(TEST_MODULE_NO_INTERFACE)
    if (memcmp(iid, kFactoryIid, 16) == 0 || memcmp(iid, kUnknownIid, 16) == 0) {
        factoryAddRef(self);
        *obj = self;
        return 0;
    }
#else
    (void)self;
    (void)iid;
    (void)kFactoryIid;
    (void)kUnknownIid;
#endif
    *obj = NULL;
    return NO_INTERFACE;
}

/* Each slot after FUnknown's answers with a value of its own that the tests
 * look for (support.h), so that a shifted or swapped slot shows. */
static int32_t MODULE_API factoryGetFactoryInfo(Factory* self, void* info)
{
    (void)self;
    (void)info;
    return 0x0ABC0F03;
}

static int32_t MODULE_API factoryCountClasses(Factory* self)
{
    (void)self;
    return 0x0ABC0123;
}

static int32_t MODULE_API factoryGetClassInfo(Factory* self, int32_t index, void* info)
{
    (void)self;
    (void)index;
    (void)info;
    return 0x0ABC0F05;
}

static int32_t MODULE_API factoryCreateInstance(Factory* self, const char* cid, const char* iid, void** obj)
{
    (void)self;
    (void)cid;
    (void)iid;
    *obj = NULL;
    return 0x0ABC0F06;
}

static const FactoryVtbl kFactoryVtbl = {factoryQueryInterface, factoryAddRef,       factoryRelease,
                                         factoryGetFactoryInfo, factoryCountClasses, factoryGetClassInfo,
                                         factoryCreateInstance};
static Factory gFactory = {&kFactoryVtbl, 0};

/* ---- exports ---- */

#if !defined(TEST_MODULE_NO_FACTORY_EXPORT)
MODULE_EXPORT Factory* MODULE_API GetPluginFactory(void)
{
    journal("GetPluginFactory");
#if defined(TEST_MODULE_NULL_FACTORY)
    (void)gFactory;
    return NULL;
#else
    factoryAddRef(&gFactory);
    return &gFactory;
#endif
}
#else
/* Keeps the otherwise unused factory referenced. */
void* testModuleFactory(void) { return &gFactory; }
#endif

#if defined(HAS_INIT_EXIT)
/* C++ bool on x64: one byte, true 1. */
MODULE_EXPORT unsigned char MODULE_API InitDll(void)
{
    journal("InitDll");
#if defined(TEST_MODULE_INIT_FAILS)
    return 0;
#else
    return 1;
#endif
}

MODULE_EXPORT unsigned char MODULE_API ExitDll(void)
{
    journal("ExitDll");
    return 1;
}
#endif

/* ---- load and unload ---- */

#if defined(_WIN32)
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)instance;
    if (reason == DLL_PROCESS_ATTACH) {
        findJournal();
        journal("attach");
    }
    else if (reason == DLL_PROCESS_DETACH)
        journal(reserved != NULL ? "detach at exit" : "detach");
    return TRUE;
}
#else
__attribute__((constructor)) static void moduleAttach(void)
{
    findJournal();
    journal("attach");
}
__attribute__((destructor)) static void moduleDetach(void) { journal("detach"); }
#endif

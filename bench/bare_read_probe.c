/* The least a program can do to read the card: load the library, bind the
 * two functions, open the port and read. What quabel read is measured
 * against.
 *
 *   bare_read_probe PATH_TO_LIBQUABEL */
#include <dlfcn.h>
#include <stdio.h>

#include "abi/quabel.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: bare_read_probe LIBRARY\n");
    return 2;
  }
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (library == NULL) {
    fprintf(stderr, "%s\n", dlerror());
    return 3;
  }
  initializeUSB_fn open_port =
      (initializeUSB_fn)dlsym(library, "initializeUSB");
  ReadCard_fn read_card = (ReadCard_fn)dlsym(library, "ReadCard");
  if (open_port == NULL || read_card == NULL) return 3;
  char card[QUABEL_CARD_DATA_BUFFER_SIZE] = "";
  int status = open_port(1);
  if (status == QUABEL_OK) status = read_card(1, card);
  printf("%d %s\n", status, card);
  return status == QUABEL_OK ? 0 : 1;
}

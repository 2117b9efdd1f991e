/* Decodes a whole GIF with giflib's DGifSlurp: the reference time and memory
 * for a full decode of the same files the checker is measured on. */
#include <gif_lib.h>
#include <stdio.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: gif_slurp file.gif\n");
        return 2;
    }
    int error = 0;
    GifFileType* gif = DGifOpenFileName(argv[1], &error);
    if (gif == NULL) {
        fprintf(stderr, "open: %s\n", GifErrorString(error));
        return 1;
    }
    int status = DGifSlurp(gif) == GIF_OK ? 0 : 1;
    if (status == 0) printf("%d images\n", gif->ImageCount);
    DGifCloseFile(gif, &error);
    return status;
}

/* Prints, for each image of a GIF decoded by giflib, its pixel count and the
 * number of distinct colour indices its pixels use: the reference figures for
 * picprobe's "pixels extracted" and "colors referenced" lines. */
#include <gif_lib.h>
#include <stdio.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: gif_counts file.gif\n");
        return 2;
    }
    int error = 0;
    GifFileType* gif = DGifOpenFileName(argv[1], &error);
    if (gif == NULL || DGifSlurp(gif) != GIF_OK) {
        fprintf(stderr, "%s: giflib cannot decode it\n", argv[1]);
        return 1;
    }
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage* image = &gif->SavedImages[i];
        const long pixels = (long)image->ImageDesc.Width * image->ImageDesc.Height;
        const ColorMapObject* map =
            image->ImageDesc.ColorMap ? image->ImageDesc.ColorMap : gif->SColorMap;
        const int entries = map ? map->ColorCount : 256;
        char used[256] = {0};
        int distinct = 0;
        for (long p = 0; p < pixels; ++p) {
            const int index = image->RasterBits[p];
            if (index < entries && !used[index]) {
                used[index] = 1;
                ++distinct;
            }
        }
        printf("%ld %d\n", pixels, distinct);
    }
    DGifCloseFile(gif, &error);
    return 0;
}

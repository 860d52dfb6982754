#!/bin/sh
# Draws tree_images.png: the 16-pixel pictures of the category tree, left to right by
# image index, on a transparent background. Run from this folder; needs ImageMagick.
#  0 notebook        1 closed folder   2 open folder     3 link note
#  4 stored note     5 recent (clock)  6 calendar        7 import group (tray)
#  8 importing arrow 9 queued hourglass 10 failed cross  11 scheduled clock
set -e
out=${1:-tree_images.png}

convert -size 192x16 xc:none -strokewidth 1 \
  -draw "translate 0,0 fill #2f5fa8 stroke #1c3b6e rectangle 3,1 13,14 fill #e8e8e8 stroke none rectangle 11,2 12,13 fill #ffffff rectangle 5,4 9,5 stroke #1c3b6e line 3,1 3,14" \
  -draw "translate 16,0 fill #e9c25a stroke #9a7420 polygon 1,4 6,4 7,5 14,5 14,13 1,13" \
  -draw "translate 32,0 fill #c9a040 stroke #9a7420 polygon 1,4 6,4 7,5 12,5 12,7 1,7 fill #f4d77a polygon 1,13 3,7 15,7 13,13" \
  -draw "translate 48,0 fill #ffffff stroke #606060 polygon 3,1 10,1 13,4 13,14 3,14 fill none stroke #1a66cc stroke-width 1.5 line 6,11 10,7 polyline 7,7 10,7 10,10" \
  -draw "translate 64,0 fill #ffffff stroke #606060 polygon 3,1 10,1 13,4 13,14 3,14 stroke #8aa0c8 line 5,6 11,6 line 5,8 11,8 line 5,10 11,10 line 5,12 9,12" \
  -draw "translate 80,0 fill #fff4c0 stroke #6a5a10 circle 8,8 8,1 stroke #203060 line 8,8 8,3 line 8,8 12,8" \
  -draw "translate 96,0 fill #ffffff stroke #505050 rectangle 1,2 14,14 fill #d23b3b stroke none rectangle 2,3 13,5 fill #505050 point 4,8 point 7,8 point 10,8 point 4,11 point 7,11 point 10,11" \
  -draw "translate 112,0 fill #bcd3ee stroke #2f5fa8 polygon 1,9 4,9 5,11 11,11 12,9 15,9 15,14 1,14 fill #2f8a3a stroke none polygon 6,1 10,1 10,5 12,5 8,9 4,5 6,5" \
  -draw "translate 128,0 fill #2f8a3a stroke #1c5a24 polygon 6,1 10,1 10,7 14,7 8,14 2,7 6,7" \
  -draw "translate 144,0 fill #f4d77a stroke #7a5a10 polygon 3,1 13,1 13,2 9,8 13,14 13,15 3,15 3,14 7,8 3,2 fill #7a5a10 stroke none polygon 5,13 11,13 8,10" \
  -draw "translate 160,0 stroke #c02020 stroke-width 3 line 3,3 12,12 line 12,3 3,12" \
  -draw "translate 176,0 fill #dde8f8 stroke #2f5fa8 circle 8,8 8,1 stroke #2f5fa8 line 8,8 8,4 line 8,8 11,10 fill #2f5fa8 stroke none polygon 11,12 15,12 13,15" \
  -define png:color-type=6 "PNG32:$out"
